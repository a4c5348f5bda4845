#include "platform/win32/wide_text.h"

#include "platform/text_convert.h"

namespace vm {

// wchar_t holds UTF-16 code units on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideText(std::string_view utf8) {
    const std::u16string units = Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string Utf8Text(std::wstring_view wide) {
    const std::u16string units(wide.begin(), wide.end());
    return Utf16ToUtf8(units);
}

}  // namespace vm
