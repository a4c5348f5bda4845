#pragma once

#include <cstdarg>
#include <string>

namespace vm {

// printf-style formatting into a std::string. A null or malformed format
// gives an empty text.
std::string StrPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string StrPrintfV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace vm
