// Scrambled passwords count characters, not bytes, and every value stored
// before stays readable.

#include <gtest/gtest.h>

#include <string>

#include "base/ini_file.h"
#include "base/scramble.h"
#include "job/backup_job.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Every case in the tests below runs against both table sets, so each set must keep the same
// lengths and read-back rules.
constexpr ScrambleTableSet kSets[] = {ScrambleTableSet::kArchive, ScrambleTableSet::kMail};

// Concatenates piece count times, and a count of 0 gives an empty string. It builds texts whose
// byte length differs from their character count.
std::string Repeat(std::string_view piece, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(ScrambleCharactersTest, TheLimitIsOneHundredCharactersOfAnyKind) {
    // Each case gives the scrambled length and the text that reads back. A text over 100 bytes
    // takes the 804-digit block, so 60 two-byte pieces (120 bytes) already need it. Read-back
    // keeps at most 100 characters: 120 pieces return as 100, and the 100 characters before "bc"
    // return without "bc". 50 pieces are exactly 100 bytes and still fit the 202-digit block, and
    // 15 pieces (30 bytes) take the 62-digit one.
    const struct {
        const char* name;
        std::string text;
        size_t digits;
        std::string readBack;
    } cases[] = {
        {"60 accented letters", Repeat("\xC3\xA9", 60), 804, Repeat("\xC3\xA9", 60)},
        {"100 accented letters", Repeat("\xC3\xA9", 100), 804, Repeat("\xC3\xA9", 100)},
        {"120 accented letters", Repeat("\xC3\xA9", 120), 804, Repeat("\xC3\xA9", 100)},
        {"100 four-byte characters", Repeat("\xF0\x9F\x94\x91", 100), 804,
         Repeat("\xF0\x9F\x94\x91", 100)},
        {"101 mixed characters", Repeat("a\xE2\x82\xAC", 50) + "bc", 804,
         Repeat("a\xE2\x82\xAC", 50)},
        // As before: up to 100 bytes the short and long blocks.
        {"50 accented letters", Repeat("\xC3\xA9", 50), 202, Repeat("\xC3\xA9", 50)},
        {"15 accented letters", Repeat("\xC3\xA9", 15), 62, Repeat("\xC3\xA9", 15)},
    };
    for (ScrambleTableSet set : kSets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string scrambled = ScrambleText(c.text, set);
            EXPECT_EQ(scrambled.size(), c.digits);
            EXPECT_EQ(UnscrambleText(scrambled, set), c.readBack);
        }
    }
    // Input one digit short of the large block, or one past it, unscrambles to an empty string
    // rather than to part of a text.
    EXPECT_EQ(UnscrambleText(std::string(803, '0'), ScrambleTableSet::kArchive), "");
    EXPECT_EQ(UnscrambleText(std::string(805, '0'), ScrambleTableSet::kArchive), "");
}

// Values written before the large block existed: they must read back, and
// ASCII passwords must scramble to exactly these digits.
TEST(ScrambleCharactersTest, StoredValuesStayReadableAndAsciiScramblesAsBefore) {
    // The stored values are 62 and 202 digits long, the block sizes the first test expects for 30
    // and 100 bytes. So the 6-byte and 40-byte passwords stay in the short blocks and must
    // scramble byte for byte the same.
    const struct {
        ScrambleTableSet set;
        std::string text;
        const char* stored;
    } cases[] = {
        {ScrambleTableSet::kArchive, "secret",
         "A2DB8BE942DACB743B33228867177F12568EE9E6625306DA41BA1472CBD490"},
        {ScrambleTableSet::kMail, "secret",
         "C002DFA38981B691CB65E975A8D2F84E08CE64853B5FE53ED2ADB3FDD8B5E5"},
        {ScrambleTableSet::kArchive, std::string(40, 'p'),
         "27269EF28E18AB42F4D463561A0754E980AD775DF05E2A3E3698E90A5F21C61A1089"
         "DCA5915E327740223950A05CEDC872B69BB77152EAF2E6F366EC7A2361B1EE951919"
         "F83A7A0A77847C7659E2BE34DBDC6EFC1ECC78F09ABD0770345DE0F07AAF86270B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnscrambleText(c.stored, c.set), c.text);
        EXPECT_EQ(ScrambleText(c.text, c.set), c.stored);
    }
}

// 120 bytes in 60 characters go past the short blocks, so this round trip through a saved and
// reloaded job file uses the large block.
TEST(ScrambleCharactersTest, ALongAccentedPasswordSurvivesTheJobFile) {
    TempDir temp("vm_scramble_");
    CBackupJob job;
    job.archivePassword = Repeat("\xC3\xA9", 60);
    const std::string path = temp.PathOf("job.vmj");
    ASSERT_TRUE(job.Save(path, false));
    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.archivePassword, job.archivePassword);
}

}  // namespace
}  // namespace vm
