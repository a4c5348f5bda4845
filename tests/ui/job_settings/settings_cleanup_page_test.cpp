/*
 * Tests the cleanup settings page. The page has two radio pairs, for files and for directories,
 * whose checked button gives a 0 or 1 value, and a check for write-protected files. The
 * parameterised test starts each value at its opposite, clicks it to the wanted value and stores
 * the page into the job. It then saves and reloads the job file and shows it on a fresh page. Two
 * further tests check the button texts and that the radio pairs do not exclude each other.
 */
#include "ui/job_settings/settings_cleanup_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "job/backup_job.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"

namespace vm {
namespace {

using test::Find;

// Index i is the radio for value i; cleanupFiles 1 is "cleanupUnmatchedFiles" and
// cleanupDirectories 0 is "cleanupFromIncludes".
const char* const kFilesRadios[] = {"cleanupDeletedFiles", "cleanupUnmatchedFiles"};
const char* const kDirectoriesRadios[] = {"cleanupFromIncludes", "cleanupFromTarget"};

// Both radio values are 0 or 1 and index the name arrays above.
struct CleanupValues {
    std::int32_t files;
    std::int32_t directories;
    bool writeProtected;
};

class CleanupPageRoundTripTest : public ::testing::TestWithParam<CleanupValues> {};

TEST_P(CleanupPageRoundTripTest, ClickedValuesSurviveTheJobFile) {
    const CleanupValues& v = GetParam();
    TempDir temp("vm_cleanup_page_");
    CBackupJob job;
    // Start from the opposite of every value, so each click matters.
    job.cleanupFiles = 1 - v.files;
    job.cleanupDirectories = 1 - v.directories;
    job.cleanupWriteProtected = !v.writeProtected;
    CSettingsCleanupPage page;
    page.ShowJob(job);
    Find<QRadioButton>(page, kFilesRadios[v.files])->click();
    Find<QRadioButton>(page, kDirectoriesRadios[v.directories])->click();
    // One click flips the check from !writeProtected to writeProtected.
    Find<QCheckBox>(page, "writeProtectedCheck")->click();
    page.StoreJob(job);
    EXPECT_EQ(job.cleanupFiles, v.files);
    EXPECT_EQ(job.cleanupDirectories, v.directories);
    EXPECT_EQ(job.cleanupWriteProtected, v.writeProtected);

    const std::string path = temp.PathOf("cleanup.vmj");
    ASSERT_TRUE(job.Save(path, false));
    CBackupJob reloaded;
    ASSERT_TRUE(reloaded.Load(path));
    CSettingsCleanupPage shown;
    shown.ShowJob(reloaded);
    EXPECT_TRUE(Find<QRadioButton>(shown, kFilesRadios[v.files])->isChecked());
    // The other radio of each pair, at index 1 - v, must be unchecked after loading.
    EXPECT_FALSE(Find<QRadioButton>(shown, kFilesRadios[1 - v.files])->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(shown, kDirectoriesRadios[v.directories])->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(shown, kDirectoriesRadios[1 - v.directories])->isChecked());
    EXPECT_EQ(Find<QCheckBox>(shown, "writeProtectedCheck")->isChecked(), v.writeProtected);
}

// The four cases cover both values of each radio pair, and the check in both states.
INSTANTIATE_TEST_SUITE_P(Values, CleanupPageRoundTripTest,
                         ::testing::Values(CleanupValues{0, 0, false}, CleanupValues{1, 0, true},
                                           CleanupValues{0, 1, true}, CleanupValues{1, 1, false}));

TEST(CleanupPageTest, ControlsCarryTheirTexts) {
    CSettingsCleanupPage page;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"cleanupDeletedFiles", "Only cleanup files that do not exist in source path"},
        {"cleanupUnmatchedFiles", "Cleanup all files that do not match the current backup job"},
        {"cleanupFromIncludes", "Cleanup beginning from included directories"},
        {"cleanupFromTarget", "Cleanup beginning from backup target with drive directory"},
        {"writeProtectedCheck", "Force removal of write protected files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find<QAbstractButton>(page, c.name)->text(), QString::fromUtf8(c.text));
}

TEST(CleanupPageTest, TheTwoRadioGroupsAreIndependent) {
    CSettingsCleanupPage page;
    page.ShowJob(CBackupJob());
    Find<QRadioButton>(page, "cleanupUnmatchedFiles")->click();
    // After ShowJob of a default job, "cleanupFromIncludes" is checked. Clicking a file radio
    // leaves it checked, so the pairs do not exclude each other.
    EXPECT_TRUE(Find<QRadioButton>(page, "cleanupFromIncludes")->isChecked());
    Find<QRadioButton>(page, "cleanupFromTarget")->click();
    EXPECT_TRUE(Find<QRadioButton>(page, "cleanupUnmatchedFiles")->isChecked());
    // Clicking the other directory radio leaves the file choice alone.
    EXPECT_FALSE(Find<QRadioButton>(page, "cleanupFromIncludes")->isChecked());
}

}  // namespace
}  // namespace vm
