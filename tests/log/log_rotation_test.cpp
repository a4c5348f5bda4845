/*
 * Checks IsLogFileOf, which recognises a job's log by its name, and RotateLogs. RotateLogs deletes
 * a job's oldest logs in a directory beyond a kept count and returns how many it deleted. The
 * fixture fills a temporary directory with named files and lists what remains.
 */
#include "log/log_rotation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// A name matches only as the exact job name, an underscore, and six underscore-separated groups of
// 4, 2, 2, 2, 2 and 2 characters, followed by ".log". The groups need not be digits or a real
// time.
TEST(LogRotationTest, PatternOfAJobsLogs) {
    const struct {
        std::string_view name;
        bool matches;
    } cases[] = {
        {"Daily_2024_05_17_13_45_10.log", true},
        {"Daily_2024_13_45_99_99_99.log", true},  // digits that are no date
        {"Daily_abcd_ef_gh_ij_kl_mn.log", true},
        {"Daily2_2024_05_17_13_45_10.log", false},
        {"Weekly_2024_05_17_13_45_10.log", false},
        {"daily_2024_05_17_13_45_10.log", false},  // POSIX names are case-sensitive
        {"Daily_2024_05_17_13_45_10.txt", false},
        {"Daily_2024_05_17_13_45_1.log", false},
        {"Daily_2024_05_17_13_45_100.log", false},
        {"Daily_2024-05-17_13_45_10.log", false},
        {"Daily_2024_05_17_13_45_10.log.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLogFileOf(c.name, "Daily"), c.matches) << c.name;
}

class LogRotationDirTest : public ::testing::Test {
protected:
    void Create(std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names)
            temp_.Write(name, "log");
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp_.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempDir temp_{"vm_logrot_"};
};

// Six files match Daily, so keeping 3 deletes the three oldest by the time in their names. Weekly
// logs, the .txt file and the directory with a log's name all stay.
TEST_F(LogRotationDirTest, KeepsTheNewestLogsOfTheJobOnly) {
    Create({"Daily_2024_05_17_13_45_10.log", "Daily_2024_01_01_00_00_00.log",
            "Daily_2023_12_31_23_59_59.log", "Daily_2024_05_17_13_45_09.log",
            "Daily_2022_06_01_08_00_00.log", "Daily_2024_02_29_12_00_00.log",
            "Weekly_2020_01_01_00_00_00.log", "Weekly_2021_01_01_00_00_00.log",
            "Daily_2019_01_01_00_00_00.txt"});
    fs::create_directory(temp_.PathOf("Daily_2018_01_01_00_00_00.log"));

    EXPECT_EQ(RotateLogs(temp_.Path(), "Daily", 3), 3);
    EXPECT_EQ(Names(), (std::set<std::string>{
                           "Daily_2024_05_17_13_45_10.log", "Daily_2024_05_17_13_45_09.log",
                           "Daily_2024_02_29_12_00_00.log", "Weekly_2020_01_01_00_00_00.log",
                           "Weekly_2021_01_01_00_00_00.log", "Daily_2019_01_01_00_00_00.txt",
                           "Daily_2018_01_01_00_00_00.log"}));
}

// Names whose groups are no valid time (month 13, hour 24, letters) count as older than any valid
// one. With 2 kept, these three go and both dated logs stay.
TEST_F(LogRotationDirTest, NamesWithoutAValidTimeAreFoundAndGoFirst) {
    Create({"Daily_2024_05_17_13_45_10.log", "Daily_2024_13_01_00_00_00.log",
            "Daily_9999_12_31_24_00_00.log", "Daily_abcd_ef_gh_ij_kl_mn.log",
            "Daily_2000_01_01_00_00_00.log"});
    EXPECT_EQ(RotateLogs(temp_.Path(), "Daily", 2), 3);
    EXPECT_EQ(Names(), (std::set<std::string>{"Daily_2024_05_17_13_45_10.log",
                                              "Daily_2000_01_01_00_00_00.log"}));
}

TEST_F(LogRotationDirTest, NothingDeletedWithinTheLimitAndTheNewestAlwaysKept) {
    Create({"Daily_2024_05_17_13_45_10.log", "Daily_2024_05_16_13_45_10.log"});
    EXPECT_EQ(RotateLogs(temp_.Path(), "Daily", 2), 0);
    EXPECT_EQ(Names().size(), 2u);
    // A limit of 0 still keeps the newest log, so one file is deleted. A directory that does not
    // exist deletes nothing and returns 0.
    EXPECT_EQ(RotateLogs(temp_.Path(), "Daily", 0), 1);
    EXPECT_EQ(Names(), (std::set<std::string>{"Daily_2024_05_17_13_45_10.log"}));
    EXPECT_EQ(RotateLogs(temp_.PathOf("missing/"), "Daily", 1), 0);
}

}  // namespace
}  // namespace vm
