#pragma once

#include <string>

namespace vm {

// A shared library loaded at run time, so that a program pays for a large
// library (and everything it pulls in) only once it is really used. The
// library is unloaded with the object; nothing resolved from it may be used
// after that. Movable, not copyable.
class SharedLibrary {
public:
    SharedLibrary() = default;
    // Loads the library `name`: a file name as the system's loader looks it
    // up (on POSIX the soname, e.g. "libcurl.so.4"). Its symbols are resolved
    // at once and stay out of the global namespace. IsLoaded tells whether
    // that worked, Error why not.
    explicit SharedLibrary(const std::string& name);
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    // The system's text for the last failure of the constructor or of
    // Symbol; empty when nothing failed.
    const std::string& Error() const { return error_; }

    // The address of the exported symbol `name`, or nullptr (see Error).
    void* Symbol(const char* name);

    // Sets `function` to the exported function `name`; false (and nullptr)
    // when there is none.
    template <typename Function>
    bool Resolve(const char* name, Function*& function) {
        function = reinterpret_cast<Function*>(Symbol(name));
        return function != nullptr;
    }

private:
    void Close();

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace vm
