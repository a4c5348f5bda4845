#include "platform/guid.h"

#include <windows.h>
// These need windows.h before them.
#include <objbase.h>

#include "platform/win32/wide_text.h"

namespace vm {

std::string NewGuidText() {
    GUID guid{};
    // CoCreateGuid gives a random (version 4) GUID and needs no COM
    // initialisation.
    if (FAILED(::CoCreateGuid(&guid)))
        return {};
    wchar_t text[40] = {};
    // The registry form with braces and upper-case digits.
    const int length = ::StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return length > 1 ? Utf8Text(std::wstring_view(text, static_cast<size_t>(length - 1)))
                      : std::string();
}

}  // namespace vm
