/*
 * Tests ScrambleText and UnscrambleText with both table sets. The cases cover round trips, the
 * output length for each input length, rejection of malformed input, that the two sets give
 * different results, and fixed outputs that pin both tables.
 */
#include "base/scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace vm {
namespace {

// Each round-trip test runs once per table set.
constexpr ScrambleTableSet kSets[] = {ScrambleTableSet::kArchive, ScrambleTableSet::kMail};

// True when every character is a digit or an uppercase A to F.
bool IsUpperHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); });
}

TEST(ScrambleTest, RoundTripsAndBlockLengths) {
    const std::string a99(99, 'a');
    // 15 two-byte characters: 30 bytes.
    const std::string umlauts =
        "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9"
        "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9";
    const struct {
        std::string text;
        size_t digits;
        std::string readBack;
    } cases[] = {
        {"a", 62, "a"},
        {"secret", 62, "secret"},
        {std::string(30, 'x'), 62, std::string(30, 'x')},
        {std::string(31, 'x'), 202, std::string(31, 'x')},
        {std::string(100, 'y'), 202, std::string(100, 'y')},
        // Longer texts keep their first 100 bytes.
        {std::string(150, 'z'), 202, std::string(100, 'z')},
        // The length counts UTF-8 bytes.
        {umlauts, 62, umlauts},
        {umlauts + "x", 202, umlauts + "x"},
        {"p\xC3\xA4sswort", 62, "p\xC3\xA4sswort"},
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", 62,
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"},
        {"\xE5\xAF\x86\xE7\xA0\x81\xF0\x9F\x94\x91", 62,
         "\xE5\xAF\x86\xE7\xA0\x81\xF0\x9F\x94\x91"},
        // The limit counts characters: beyond 100 bytes a larger block.
        {a99 + "\xC3\xA9", 804, a99 + "\xC3\xA9"},
        {std::string(98, 'a') + "\xE2\x82\xAC", 804, std::string(98, 'a') + "\xE2\x82\xAC"},
        {std::string(97, 'a') + "\xF0\x9F\x94\x91", 804, std::string(97, 'a') + "\xF0\x9F\x94\x91"},
        {std::string(96, 'a') + "\xF0\x9F\x94\x91", 202, std::string(96, 'a') + "\xF0\x9F\x94\x91"},
    };
    // Inputs of up to 30 UTF-8 bytes give 62 digits, and inputs of up to 100 bytes give 202. An
    // input over 100 bytes but within 100 characters gets 804 digits and comes back whole. An
    // input over 100 characters, such as the 150 z's, is cut to its first 100 bytes.
    for (ScrambleTableSet set : kSets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            const std::string scrambled = ScrambleText(c.text, set);
            EXPECT_EQ(scrambled.size(), c.digits);
            EXPECT_TRUE(IsUpperHex(scrambled));
            EXPECT_EQ(UnscrambleText(scrambled, set), c.readBack);
        }
    }
}

TEST(ScrambleTest, EveryLengthAndBytePositionRoundTrips) {
    for (ScrambleTableSet set : kSets) {
        for (size_t length = 1; length <= 100; ++length) {
            std::string text;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<char>(32 + (i * 37 + length * 11) % 95);
            ASSERT_EQ(UnscrambleText(ScrambleText(text, set), set), text) << length;
        }
    }
}

TEST(ScrambleTest, UnscrambleAcceptsOnlyWholeBlocksOfHexDigits) {
    const std::string scrambled = ScrambleText("secret", ScrambleTableSet::kArchive);
    std::string lower = scrambled;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    // Lowercase hex digits unscramble as well as uppercase ones.
    EXPECT_EQ(UnscrambleText(lower, ScrambleTableSet::kArchive), "secret");

    // Empty input, lengths other than a block size, a non-hex digit and plain text all unscramble
    // to an empty string.
    const std::string bad[] = {"",
                               scrambled.substr(0, 61),
                               scrambled + "0",
                               std::string(201, '0'),
                               std::string(203, '0'),
                               scrambled.substr(0, 60) + "G0",
                               "secret"};
    for (const std::string& text : bad)
        EXPECT_EQ(UnscrambleText(text, ScrambleTableSet::kArchive), "") << text;
    // Scrambling an empty text gives an empty string.
    EXPECT_EQ(ScrambleText("", ScrambleTableSet::kMail), "");
}

TEST(ScrambleTest, TableSetsDiffer) {
    const std::string archive = ScrambleText("secret", ScrambleTableSet::kArchive);
    const std::string mail = ScrambleText("secret", ScrambleTableSet::kMail);
    EXPECT_NE(archive, mail);
    // Unscrambling with the other set does not give the text back.
    EXPECT_NE(UnscrambleText(archive, ScrambleTableSet::kMail), "secret");
}

// Stored passwords must read back in every later version: these values pin
// the tables.
TEST(ScrambleTest, TablesNeverChange) {
    // Both block sizes are pinned for each set: 62 digits for "secret" and 202 for 40 bytes.
    EXPECT_EQ(ScrambleText("secret", ScrambleTableSet::kArchive),
              "A2DB8BE942DACB743B33228867177F12568EE9E6625306DA41BA1472CBD490");
    EXPECT_EQ(ScrambleText("secret", ScrambleTableSet::kMail),
              "C002DFA38981B691CB65E975A8D2F84E08CE64853B5FE53ED2ADB3FDD8B5E5");
    EXPECT_EQ(ScrambleText(std::string(40, 'p'), ScrambleTableSet::kArchive),
              "27269EF28E18AB42F4D463561A0754E980AD775DF05E2A3E3698E90A5F21C61A1089"
              "DCA5915E327740223950A05CEDC872B69BB77152EAF2E6F366EC7A2361B1EE951919"
              "F83A7A0A77847C7659E2BE34DBDC6EFC1ECC78F09ABD0770345DE0F07AAF86270B");
    EXPECT_EQ(ScrambleText(std::string(40, 'p'), ScrambleTableSet::kMail),
              "CA6AF42002237173A771346CADD69428941DF80A49D64C80DF705A1E9F868E8D7466"
              "03CCE237F1A83EE04626FBA1EF285B540D5A863C310C8BE7021487B04A8B520FE014"
              "452E717994A9CE737BEDBC764A7FDA268EF9F6E1DED154E948EDA298F8A104A207");
}

}  // namespace
}  // namespace vm
