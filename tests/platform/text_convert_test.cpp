/*
 * Tests the conversions between UTF-8 and UTF-16, the replacement of malformed input, case folding
 * and case-insensitive comparison beyond ASCII, and the decoding of locale text.
 */
#include "platform/text_convert.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(TextConvert, Utf16RoundTripKeepsEveryPlane) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // A é € 😀 z
    // Five characters give six UTF-16 units, and converting back must give the same bytes.
    const std::u16string units = Utf8ToUtf16(text);
    EXPECT_EQ(units.size(), 6u);  // the emoji takes a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(units), text);
}

TEST(TextConvert, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"},                                  // truncated at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // In every case here, each byte of a malformed sequence gets its own replacement, so a
    // three-byte encoded surrogate yields three of them, not one.
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out);
        EXPECT_FALSE(IsValidUtf8(c.in));
    }
    // A replacement character that is already correctly encoded counts as valid input.
    EXPECT_TRUE(IsValidUtf8("plain \xEF\xBF\xBD ok"));
    // A lone surrogate unit cannot be encoded as UTF-8 and becomes a replacement.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextConvert, CaseInsensitiveOrderFoldsNonAsciiLetters) {
    EXPECT_EQ(ToLowerText("\xC3\x84Rger \xD0\x96"), "\xC3\xA4rger \xD0\xB6");  // ÄRger Ж
    EXPECT_EQ(CompareNoCase("Stra\xC3\x9F"
                            "E",
                            "stra\xC3\x9F"
                            "e"),
              0);
    // Case is ignored, so "abc" sorts before "ABD" on the third letter; in byte order every
    // lower-case letter would sort after every upper-case one.
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    // When one text is a prefix of the other without case, the longer one sorts after.
    EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(CompareNoCase("", ""), 0);
}

TEST(TextConvert, LocaleDecodingOfUtf8Locale) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so the check below runs only on other platforms.
    GTEST_SKIP() << "the ANSI code page of Windows is no UTF-8 locale";
#endif
    // Under a UTF-8 locale the locale text is UTF-8 with bad bytes replaced.
    EXPECT_EQ(LocaleToUtf8("ok\xFF"), "ok\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vm
