#include "platform/temp_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace vm {

namespace {

// The pattern for mkstemp and mkdtemp: the temporary directory, `prefix`
// and the six characters they replace.
std::string TempPattern(std::string_view prefix) {
    std::string pattern = TempDirectory();
    if (pattern.back() != '/')
        pattern += '/';
    pattern.append(prefix).append("XXXXXX");
    return pattern;
}

}  // namespace

std::string TempDirectory() {
    const char* variable = ::getenv("TMPDIR");
    return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

int CreateTempFile(std::string_view prefix, std::string& path) {
    std::string pattern = TempPattern(prefix);
    // mkstemp creates the file with the permissions 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    path = std::move(pattern);
    return 0;
}

int CreatePrivateTempDirectory(std::string_view prefix, std::string& path) {
    std::string pattern = TempPattern(prefix);
    // mkdtemp creates it with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        return errno;
    path = std::move(pattern) + '/';
    return 0;
}

}  // namespace vm
