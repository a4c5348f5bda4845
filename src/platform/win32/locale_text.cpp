#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include "platform/text_convert.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// Lower-case mapping of the invariant locale (no language's special rules)
// for `count` UTF-16 units; false when the system refused or the length
// changed.
bool MapLower(const wchar_t* from, wchar_t* to, int count) {
    return ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, from, count, to, count, nullptr,
                           nullptr, 0) == count;
}

// The mapping of every code unit of the Basic Multilingual Plane, made
// once: text comparisons fold every character.
using BmpTable = std::array<wchar_t, 0x10000>;

std::unique_ptr<BmpTable> MakeBmpTable() {
    auto identity = std::make_unique<BmpTable>();
    for (size_t i = 0; i < identity->size(); ++i)
        (*identity)[i] = static_cast<wchar_t>(i);
    auto table = std::make_unique<BmpTable>(*identity);
    // Surrogates stay as they are; the two ranges around them are mapped.
    const std::pair<size_t, size_t> ranges[] = {{0x0001, 0xD800}, {0xE000, 0x10000}};
    for (const auto& [first, end] : ranges) {
        const int count = static_cast<int>(end - first);
        if (!MapLower(identity->data() + first, table->data() + first, count))
            std::copy(identity->begin() + first, identity->begin() + end, table->begin() + first);
    }
    return table;
}

}  // namespace

char32_t FoldLower(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    if (cp < 0x10000) {
        static const std::unique_ptr<BmpTable> table = MakeBmpTable();
        return static_cast<char32_t>((*table)[cp]);
    }
    if (cp > 0x10FFFF)
        return cp;
    const char32_t offset = cp - 0x10000;
    const wchar_t pair[2] = {static_cast<wchar_t>(0xD800 + (offset >> 10)),
                             static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
    wchar_t lower[2] = {};
    if (!MapLower(pair, lower, 2) || lower[0] < 0xD800 || lower[0] > 0xDBFF || lower[1] < 0xDC00 ||
        lower[1] > 0xDFFF)
        return cp;
    return 0x10000 + ((static_cast<char32_t>(lower[0]) - 0xD800) << 10) +
           (static_cast<char32_t>(lower[1]) - 0xDC00);
}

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
