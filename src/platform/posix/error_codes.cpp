#include "platform/error_codes.h"

#include <cstring>

namespace vm {

bool IsAccessDenied(int code) {
    return code == EACCES || code == EPERM;
}
bool IsNotFound(int code) {
    return code == ENOENT || code == ENOTDIR;
}

std::string SystemErrorText(int code) {
    char buffer[256];
    // GNU strerror_r returns the message, which may not live in the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace vm
