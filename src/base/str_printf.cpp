#include "base/str_printf.h"

#include <cstdio>

namespace vm {

std::string StrPrintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = StrPrintfV(fmt, args);
    va_end(args);
    return text;
}

std::string StrPrintfV(const char* fmt, va_list args) {
    if (fmt == nullptr)
        return {};
    va_list probe;
    va_copy(probe, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, probe);
    va_end(probe);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    // The buffer of a std::string always has room for the terminating zero.
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}

}  // namespace vm
