/*
 * Finds the temporary directory from TMPDIR, or /tmp when unset or empty, and creates a new
 * uniquely named empty file there.
 */
#include "archive/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace vm {

std::string TempDirectory() {
    const char* variable = ::getenv("TMPDIR");
    return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

int CreateTempFile(std::string_view prefix, std::string& path) {
    std::string pattern = TempDirectory();
    if (pattern.back() != '/')
        pattern += '/';
    pattern.append(prefix).append("XXXXXX");
    // mkstemp creates the file with the permissions 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    // path changes only when creation succeeded.
    path = std::move(pattern);
    return 0;
}

}  // namespace vm
