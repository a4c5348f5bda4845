#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace vm::test {

// The variable that names the directory for temporary files: the first one
// GetTempPath reads on Windows.
#ifdef _WIN32
inline constexpr const char* kTempDirVariable = "TMP";
#else
inline constexpr const char* kTempDirVariable = "TMPDIR";
#endif

// The separator of the directories in PATH.
#ifdef _WIN32
inline constexpr char kPathListSeparator = ';';
#else
inline constexpr char kPathListSeparator = ':';
#endif

// Sets an environment variable (of the process, seen by the programs it
// starts) for the life of the object, then restores its former value or
// removes it again.
class ScopedEnvVariable {
public:
    ScopedEnvVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        Set(name_, value);
    }
    ~ScopedEnvVariable() { Set(name_, old_); }
    ScopedEnvVariable(const ScopedEnvVariable&) = delete;
    ScopedEnvVariable& operator=(const ScopedEnvVariable&) = delete;

    // Sets `name` to `value`; no value removes it.
    static void Set(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value removes the variable; the C library passes the
        // change on to the process's environment.
        ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
#endif
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace vm::test
