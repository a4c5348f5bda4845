/*
 * Folds characters to lower case and turns text in the locale's codeset into UTF-8 with iconv,
 * falling back to SanitizeUtf8 when the codeset is UTF-8, unknown or unsupported.
 */
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstring>

#include "platform/text_convert.h"

namespace vm {

char32_t FoldLower(char32_t cp) {
    // ASCII folds without a locale: 'A' (0x41) plus 32 gives 'a' (0x61).
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // Created once, on the first non-ASCII call; if creation fails, such characters are returned
    // unchanged.
    static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (utf8Locale == nullptr)
        return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale));
}

std::string LocaleToUtf8(std::string_view bytes) {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0)
        return SanitizeUtf8(bytes);
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return SanitizeUtf8(bytes);

    std::string out;
    out.reserve(bytes.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Whatever iconv converted is kept before its result is checked, so a full buffer or a bad
        // byte loses no converted text.
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An undecodable or truncated sequence: one replacement character per
        // bad byte, then go on with the next.
        AppendUtf8(out, 0xFFFD);
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

}  // namespace vm
