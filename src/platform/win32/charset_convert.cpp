/*
 * Converts UTF-8 text into a mail charset through the Windows code pages. The charset name is
 * matched without regard to case; then the text goes to UTF-16 and through WideCharToMultiByte,
 * first to measure and then to write. The result is refused whenever a character could not be
 * represented, so the caller never gets a silently altered text.
 */
#include "platform/charset_convert.h"

#include <windows.h>

#include <array>
#include <utility>

#include "platform/text_convert.h"

namespace vm {

namespace {

// Mail charset names and the Windows code pages that hold them.
constexpr std::array<std::pair<std::string_view, UINT>, 28> kCodePages = {{
    {"us-ascii", 20127},    {"iso-8859-1", 28591},  {"iso-8859-2", 28592},  {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},  {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},  {"iso-8859-9", 28599},  {"iso-8859-13", 28603}, {"iso-8859-15", 28605},
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253},
    {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"koi8-r", 20866},      {"koi8-u", 21866},      {"shift_jis", 932},     {"iso-2022-jp", 50220},
    {"euc-jp", 20932},      {"gb2312", 936},        {"big5", 950},          {"ks_c_5601-1987", 949},
}};

// Folding the name first lets "UTF-8" and "Shift_JIS" match; 0 marks an unknown charset.
UINT CodePageOf(std::string_view charset) {
    const std::string lower = ToLowerText(charset);
    if (lower == "utf-8")
        return CP_UTF8;
    if (lower == "utf-7")
        return CP_UTF7;
    if (lower == "ks_c_5601" || lower == "euc-kr")
        return 949;
    for (const auto& [name, codePage] : kCodePages) {
        if (name == lower)
            return codePage;
    }
    return 0;
}

}  // namespace

std::optional<std::string> ConvertUtf8ToCharset(std::string_view utf8, std::string_view charset) {
    const UINT codePage = CodePageOf(charset);
    if (codePage == 0)
        return std::nullopt;
    // An empty text would give size 0 below and be taken as a failure.
    if (codePage == CP_UTF8 || utf8.empty())
        return std::string(utf8);
    const std::u16string wide = Utf8ToUtf16(utf8);
    const auto* text = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = static_cast<int>(wide.size());
    // Code pages that take no flags (the ISO-2022 family and the like) cannot
    // say whether a character was missing: a round trip tells.
    const bool takesFlags = codePage < 50000;
    BOOL usedDefault = FALSE;
    const DWORD flags = takesFlags ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL* missing = takesFlags ? &usedDefault : nullptr;
    const int size =
        WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, missing);
    // WC_NO_BEST_FIT_CHARS keeps look-alike substitutes from standing in, so an unmappable
    // character sets usedDefault.
    if (size <= 0 || usedDefault)
        return std::nullopt;
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, text, length, result.data(), size, nullptr, missing);
    if (usedDefault)
        return std::nullopt;
    if (!takesFlags) {
        // Twice the UTF-16 length plus some slack holds the decoded text, so a surplus shows in
        // the count.
        std::wstring back(static_cast<size_t>(length) * 2 + 8, L'\0');
        const int got = MultiByteToWideChar(codePage, 0, result.data(), size, back.data(),
                                            static_cast<int>(back.size()));
        // The round trip must give back the same UTF-16 units in the same number; anything else
        // means a character was lost.
        if (got != length || back.compare(0, static_cast<size_t>(got), text, wide.size()) != 0)
            return std::nullopt;
    }
    return result;
}

}  // namespace vm
