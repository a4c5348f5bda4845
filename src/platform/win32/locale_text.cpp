#include <windows.h>

#include <climits>

#include "platform/text_convert.h"
#include "platform/win32/wide_text.h"

namespace vm {

std::string LocaleToUtf8(std::string_view bytes) {
    if (bytes.empty())
        return {};
    if (bytes.size() > INT_MAX)
        return SanitizeUtf8(bytes);
    const int size = static_cast<int>(bytes.size());
    // The ANSI code page; a byte it does not define becomes its default
    // character (U+FFFD in the multi-byte code pages).
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return SanitizeUtf8(bytes);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return Utf8Text(wide);
}

}  // namespace vm
