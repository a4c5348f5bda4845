// Faults the job-file fuzzer found: a saved job or settings file that did
// not read back as it was saved.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/ini_file.h"
#include "job/backup_job.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Reading trims every line, so a value that ended in blanks lost them.
TEST(RoundTripRegressionTest, ValuesEndingInBlanksReadBackWhole) {
    const TempDir temp("vm_round_trip_");
    const std::string path = temp.PathOf("blanks.ini");
    const std::string_view values[] = {
        "Weekly ", "two  ", " ", "tab\t", "vertical tab\v", "form feed\f", "back\\ ", "plain",
    };
    CIniFile ini;
    int n = 0;
    for (const std::string_view value : values)
        ini.SetString("Section", "Key_" + std::to_string(n++), value);
    ASSERT_TRUE(ini.Save(path));

    CIniFile loaded;
    ASSERT_TRUE(loaded.Load(path));
    n = 0;
    for (const std::string_view value : values)
        EXPECT_EQ(loaded.GetString("Section", "Key_" + std::to_string(n++)), value);
    // Values without trailing blanks keep their plain form.
    EXPECT_NE(TempDir::Read(path).find("Key_7=plain\r\n"), std::string::npos);
}

// A backslash before an unknown letter took only the first byte of a
// character that UTF-8 writes in several, and left the rest as bytes that
// are no text.
TEST(RoundTripRegressionTest, UnknownEscapeTakesTheWholeCharacter) {
    EXPECT_EQ(CIniFile::Unescape("\\\xC3\xBC"
                                 "bung"),
              "bung");
    EXPECT_EQ(CIniFile::Unescape("a\\\xE6\xBC\x80"
                                 "b\\\xF0\x9F\x98\x80"
                                 "c"),
              "abc");
    // An escaped backslash before such a character keeps it.
    EXPECT_EQ(CIniFile::Unescape("\\\\\xC3\xBC"), "\\\xC3\xBC");
}

// A date before the year 100 or after 9999 was read, then written as
// "Invalid DateTime", which reads as 0001-01-01.
TEST(RoundTripRegressionTest, DatesTheFileCannotHoldReadAsInvalid) {
    CIniFile ini;
    ini.Parse(
        "[S]\nEarly=20 03 07 14 05 09\nLate=10000 01 01\nFirst=100 01 01\nLast=9999 12 31 23 59 "
        "59\n");
    CDateTime def;
    def.SetDate(2024, 1, 1);
    for (const char* key : {"Early", "Late"}) {
        SCOPED_TRACE(key);
        const CDateTime read = ini.GetDateTime("S", key, def);
        EXPECT_EQ(read.Compare(CDateTime()), 0);
        ini.SetDateTime("S", key, read);
        EXPECT_EQ(ini.GetString("S", key), "Invalid DateTime");
        EXPECT_EQ(ini.GetDateTime("S", key, def).Compare(read), 0);
    }
    EXPECT_EQ(ini.GetDateTime("S", "First", def).Year(), 100);
    EXPECT_EQ(ini.GetDateTime("S", "Last", def).ToText("%Y %m %d %H %M %S"), "9999 12 31 23 59 59");
}

TEST(RoundTripRegressionTest, JobTextsEndingInBlanksReadBackWhole) {
    const TempDir temp("vm_round_trip_");
    CBackupJob job;
    job.description = "Weekly ";
    job.drivePostfix = " ";
    CAction action("{1C1C1C1C-0000-4000-8000-000000000003}");
    action.name = "Copy";
    action.parameter = "-v ";
    job.actions.AddOrReplace(action);
    ASSERT_TRUE(job.Save(temp.PathOf("job.vmj"), false));

    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(temp.PathOf("job.vmj")));
    EXPECT_EQ(loaded.description, "Weekly ");
    EXPECT_EQ(loaded.drivePostfix, " ");
    EXPECT_TRUE(loaded == job);
}

// Of two filters, actions or mail accounts with one name (a hand-edited
// file) the name leads to the one read last. Saving in map order could put
// the other one last, so the name led elsewhere after reading back.
TEST(RoundTripRegressionTest, SharedNamesLeadToTheSameItemAfterSaving) {
    const TempDir temp("vm_round_trip_");
    // Both orders of the two GUIDs: whichever the map iterates first, one of
    // them is read last and must stay the one the name leads to.
    const std::pair<std::string_view, std::string_view> orders[] = {{"{A}", "{B}"}, {"{B}", "{A}"}};
    for (const auto& [first, second] : orders) {
        SCOPED_TRACE(std::string(first) + " then " + std::string(second));
        std::string text;
        for (const std::string_view section : {"Filter", "Action", "MailAccount"}) {
            text += "[" + std::string(section) + "_0]\r\nGUID=" + std::string(first) +
                    "\r\nName=Same\r\n";
            text += "[" + std::string(section) + "_1]\r\nGUID=" + std::string(second) +
                    "\r\nName=Same\r\n";
        }
        CBackupJob job;
        ASSERT_TRUE(job.Load(temp.Write("hand.vmj", text)));
        ASSERT_NE(job.filters.GuidOfName("Same"), nullptr);
        ASSERT_EQ(*job.filters.GuidOfName("Same"), second);

        ASSERT_TRUE(job.Save(temp.PathOf("saved.vmj"), false));
        CBackupJob loaded;
        ASSERT_TRUE(loaded.Load(temp.PathOf("saved.vmj")));
        EXPECT_EQ(*loaded.filters.GuidOfName("Same"), second);
        EXPECT_EQ(*loaded.actions.GuidOfName("Same"), second);
        EXPECT_EQ(*loaded.mailAccounts.GuidOfName("Same"), second);
        EXPECT_TRUE(loaded == job);
    }
}

// A filter read under the GUID of an earlier one with another name took the
// shared name away from the filter that still had it; read back from the
// saved file, that filter had its name again.
TEST(RoundTripRegressionTest, EveryFilterReadIsFoundByItsName) {
    const TempDir temp("vm_round_trip_");
    CBackupJob job;
    ASSERT_TRUE(job.Load(temp.Write("hand.vmj",
                                    "[Filter_0]\r\nGUID={A}\r\nName=Same\r\n"
                                    "[Filter_1]\r\nGUID={B}\r\nName=Same\r\n"
                                    "[Filter_2]\r\nGUID={B}\r\nName=Other\r\n")));
    ASSERT_NE(job.filters.GetByName("Same"), nullptr);
    EXPECT_EQ(job.filters.GetByName("Same")->guid, "{A}");
    EXPECT_EQ(job.filters.GetByName("Other")->guid, "{B}");

    ASSERT_TRUE(job.Save(temp.PathOf("saved.vmj"), false));
    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(temp.PathOf("saved.vmj")));
    EXPECT_TRUE(loaded == job);
}

}  // namespace
}  // namespace vm
