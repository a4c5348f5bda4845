/*
 * Checks OptionsValues, the values the options dialog edits, in both directions. FromSettings
 * reads a CSettings, StoreInto writes the edited values back under a path style, and the static
 * helpers convert single values between their settings form and their controls.
 */
#include "presentation/options/options_values.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace vm {
namespace {

TEST(OptionsValuesTest, DriveTypeBitsMatchTheChecksInOrder) {
    const struct {
        int bits;
        std::array<bool, 6> checks;
    } cases[] = {
        {0x00, {false, false, false, false, false, false}},
        {0x01, {true, false, false, false, false, false}},
        {0x2F, {true, true, true, true, false, true}},
        {0x10, {false, false, false, false, true, false}},
        {0x3F, {true, true, true, true, true, true}},
    };
    // Check i stands for bit i, so 0x2F checks all but the fifth, and converting back yields the
    // same bits.
    for (const auto& c : cases) {
        EXPECT_EQ(OptionsValues::DriveTypeChecks(c.bits), c.checks) << c.bits;
        EXPECT_EQ(OptionsValues::DriveTypesToShow(c.checks), c.bits);
    }
}

TEST(OptionsValuesTest, IgnoredDrivesAreUpperCasedOnlyAsDriveLetters) {
    EXPECT_EQ(IgnoredDrivesText("d, e", PathStyle::Windows()), "D, E");
    // With Windows paths every letter is upper-cased, while commas and spaces are kept.
    EXPECT_EQ(IgnoredDrivesText("xYz", PathStyle::Windows()), "XYZ");
    // Mount points are compared exactly: upper case would never match.
    EXPECT_EQ(IgnoredDrivesText("/media/Backup;/mnt/usb", PathStyle::Posix()),
              "/media/Backup;/mnt/usb");
}

TEST(OptionsValuesTest, RecentComboIndexFollowsMaxRecentJobs) {
    const struct {
        int maxRecentJobs;
        int index;
    } cases[] = {{0, 0}, {1, 0}, {4, 3}, {10, 9}};
    // The combo index is one less than the limit but never below zero, so 0 and 1 both select the
    // first item.
    for (const auto& c : cases)
        EXPECT_EQ(OptionsValues::RecentIndex(c.maxRecentJobs), c.index) << c.maxRecentJobs;
}

TEST(OptionsValuesTest, CheckIntervalLiesBetweenZeroAndOneYear) {
    EXPECT_TRUE(OptionsValues::IsValidCheckInterval(0));
    EXPECT_TRUE(OptionsValues::IsValidCheckInterval(365));
    EXPECT_FALSE(OptionsValues::IsValidCheckInterval(-1));
    EXPECT_FALSE(OptionsValues::IsValidCheckInterval(366));
}

TEST(OptionsValuesTest, StoringTheUnchangedValuesKeepsTheSettings) {
    CSettings settings;
    // 0x40 lies beyond the six drive checks, yet the stored value below still reads 0x45.
    settings.SetDriveTypesToShow(0x40 | 0x05);
    settings.SetMaxRecentJobs(7);
    settings.SetLanguage(1031);
    settings.SetPartSelDirColor(0x123456);
    settings.SetDrivesToIgnore("/mnt/a");
    settings.SetJobDirectoryMethod(1);
    settings.SetDefaultJobDirectory("/home/anna/jobs/");

    const OptionsValues values = OptionsValues::FromSettings(settings);
    CSettings stored = settings;
    values.StoreInto(stored, PathStyle::Posix());
    EXPECT_EQ(stored.DriveTypesToShow(), 0x45);
    EXPECT_EQ(stored.MaxRecentJobs(), 7);
    EXPECT_EQ(stored.Language(), 1031);
    EXPECT_EQ(stored.PartSelDirColor(), 0x123456u);
    EXPECT_EQ(stored.DrivesToIgnore(), "/mnt/a");
    EXPECT_EQ(stored.JobDirectoryMethod(), 1);
    EXPECT_EQ(stored.DefaultJobDirectory(), "/home/anna/jobs/");
}

TEST(OptionsValuesTest, EditedValuesReachTheSettings) {
    CSettings settings;
    OptionsValues values = OptionsValues::FromSettings(settings);
    // Index 2 stores a limit of three recent jobs.
    values.recentIndex = 2;
    // Only the second check, bit 0x02, is set; the settings call that kRemovable.
    values.driveTypes = {false, true, false, false, false, false};
    // The Windows path style upper-cases this to "D, E" when it is stored.
    values.drivesToIgnore = "d, e";
    values.autoCheck = true;
    values.autoCheckInterval = 30;
    values.partSelDirColored = true;
    values.showHiddenDir = true;
    values.StoreInto(settings, PathStyle::Windows());
    EXPECT_EQ(settings.MaxRecentJobs(), 3);
    EXPECT_EQ(settings.DriveTypesToShow(), CSettings::kRemovable);
    EXPECT_EQ(settings.DrivesToIgnore(), "D, E");
    EXPECT_TRUE(settings.AutoCheck());
    EXPECT_EQ(settings.AutoCheckInterval(), 30);
    EXPECT_TRUE(settings.PartSelDirColored());
    EXPECT_TRUE(settings.ShowHiddenDir());
}

}  // namespace
}  // namespace vm
