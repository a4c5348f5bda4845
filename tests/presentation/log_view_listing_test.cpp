/*
 * Checks how run times are read from log file names and how a job's log files are listed.
 * LogRunTimeFromName accepts a stamp of year, month, day, hour, minute and second only if it names
 * a real moment. ListLogViewFiles keeps the files named after the job whose names have the stamp's
 * shape, sorts them by name and attaches the parsed time where there is one.
 */
#include "presentation/log_view/log_view_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vm {
namespace {

TEST(LogRunTimeFromName, ValidAndInvalidStamps) {
    struct Case {
        std::string name;
        std::string time;  // empty: none
    };
    // 2000 is a leap year and 2023 is not, so only the first of the two February 29ths is
    // accepted. Hours stop at 23, minutes and seconds at 59, and months at 12.
    const Case cases[] = {
        {"Daily_2024_05_17_13_45_10.log", "2024-05-17 13:45:10"},
        {"/logs/a_b_2000_02_29_23_59_59.log", "2000-02-29 23:59:59"},
        {"Daily_2023_02_29_10_00_00.log", ""},  // no such day
        {"Daily_2024_05_17_24_00_00.log", ""},
        {"Daily_2024_05_17_23_60_00.log", ""},
        {"Daily_2024_05_17_23_00_60.log", ""},
        {"Daily_2024_13_01_00_00_00.log", ""},
        {"Daily_2024_x5_17_13_45_10.log", ""},
        {"Daily_2024_-5_17_13_45_10.log", ""},
        {"2024_05_17_13_45_10.log", ""},  // shorter than a stamp
    };
    for (const Case& c : cases) {
        const std::optional<CDateTime> time = LogRunTimeFromName(c.name);
        // A missing time compares as an empty string, which matches the empty expectations.
        EXPECT_EQ(time ? time->ToText("%Y-%m-%d %H:%M:%S") : std::string(), c.time) << c.name;
    }
}

TEST(ListLogViewFiles, OnlyTheJobsLogsInNameOrder) {
    TempDir temp("vm_logview_");
    for (const char* name :
         {"Daily_2024_05_18_08_00_00.log", "Daily_2024_05_17_13_45_10.log",
          "Daily_2024_99_99_99_99_99.log", "Other_2024_05_19_08_00_00.log",
          "DailyX_2024_05_19_08_00_00.log", "Daily_2024_05_19.log",
          "Daily_2024_05_19_08_00_00.log.bak", "Untitled_2024_05_19_08_00_00.log"})
        temp.Write(name, "x");
    // A directory carrying a log file's name must not be listed.
    temp.MakeDir("Daily_2024_05_20_08_00_00.log");

    // The directory without its separator works the same.
    std::string directory = temp.Path();
    directory.pop_back();
    // Only three entries qualify. Other job names, DailyX, a stamp without the time, the .bak
    // extension and the directory are all left out, and the 99-digit name sorts last by name.
    const std::vector<LogViewFile> files = ListLogViewFiles(directory, "Daily");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, temp.PathOf("Daily_2024_05_17_13_45_10.log"));
    EXPECT_EQ(files[1].path, temp.PathOf("Daily_2024_05_18_08_00_00.log"));
    EXPECT_EQ(files[2].path, temp.PathOf("Daily_2024_99_99_99_99_99.log"));
    ASSERT_TRUE(files[0].runTime.has_value());
    EXPECT_EQ(files[0].runTime->Hour(), 13);
    EXPECT_TRUE(files[1].runTime.has_value());
    // A name whose digits are no time is listed all the same.
    EXPECT_FALSE(files[2].runTime.has_value());

    EXPECT_EQ(ListLogViewFiles(temp.Path(), "Untitled").size(), 1u);
    // A missing directory and an empty path both give an empty list.
    EXPECT_TRUE(ListLogViewFiles(temp.PathOf("missing/"), "Daily").empty());
    EXPECT_TRUE(ListLogViewFiles("", "Daily").empty());
}

}  // namespace
}  // namespace vm
