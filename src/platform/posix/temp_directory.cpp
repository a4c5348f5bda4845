#include "platform/temp_directory.h"

#include <stdlib.h>

#include <cerrno>

namespace vm {

int CreatePrivateTempDirectory(std::string_view prefix, std::string& path) {
    const char* variable = std::getenv("TMPDIR");
    std::string pattern = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp creates it with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        return errno;
    path = pattern + '/';
    return 0;
}

}  // namespace vm
