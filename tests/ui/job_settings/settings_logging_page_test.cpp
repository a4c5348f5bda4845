/*
 * Checks the logging page of the job settings: its texts, a round trip of edited values through a
 * saved job file, and how the log-file count is read. It also checks which controls each log
 * target enables and what the folder browser is asked for each directory. The fixture shows the
 * page on screen so mouse clicks reach real widgets. A folder browse hook stands in for the
 * dialog: it records each request and answers with a chosen path, or nullopt for cancel. For
 * labelled drives, drive lookup can be replaced through SetDriveLookup so no real drive is needed.
 */
#include "ui/job_settings/settings_logging_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "job/backup_job.h"
#include "platform/volumes.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"
#include "ui/widgets/folder_browser.h"

namespace vm {
namespace {

class LoggingPageTest : public ::testing::Test {
protected:
    // The page must be shown and exposed before QTest::mouseClick, which sends events to widget
    // positions.
    void SetUp() override {
        page.resize(560, 460);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // The hook's lambda captures this fixture, so it is cleared before the fixture is destroyed
    // rather than left installed for later tests.
    void TearDown() override { SetFolderBrowseHook(nullptr); }

    template <typename T>
    T* Control(const char* name) {
        return test::Find<T>(page, name);
    }
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
    // Push buttons are clicked at their centre; check and radio buttons at 8 pixels from the left
    // edge at half height, near the start of a wide button.
    void Click(const char* name) {
        auto* button = Control<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          qobject_cast<QPushButton*>(button) != nullptr
                              ? button->rect().center()
                              : QPoint(8, button->height() / 2));
    }
    // Answers every folder selection with `answer` and records the requests.
    void AnswerBrowser(std::optional<QString> answer) {
        // answer is captured by value, so every request in this test gets the same reply, and each
        // one is appended to requests.
        SetFolderBrowseHook([this, answer](const FolderBrowseRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }

    CSettings settings;
    // Built from settings, which is declared first; member order decides initialisation order, so
    // settings must stay above page.
    CSettingsLoggingPage page{settings};
    std::vector<FolderBrowseRequest> requests;
};

TEST_F(LoggingPageTest, ShowsItsTexts) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"logTargetNone", "Don't create log files"},
        {"logTargetBackupDir", "Write to backup target directory"},
        {"logTargetFixed", "Write to fixed drive and directory:"},
        {"logTargetBackupDrive", "Write to backup drive and following directory:"},
        {"limitLogfilesCheck", "Keep a maximum of"},
        {"logSummaryCheck", "Summary"},
        {"logErrorsCheck", "Errors"},
        {"logActionsCheck", "Actions"},
        {"logFormatHuman", "Human readable"},
        {"logFormatMachine", "Machine readable"},
        {"logFixedPathBrowse", "..."},
        {"logDriveDirectoryBrowse", "..."},
    };
    // The control name is streamed into the failure message so a mismatch names its control.
    for (const Case& c : cases)
        EXPECT_EQ(Control<QAbstractButton>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(Control<QLabel>("logFilesLabel")->text(), "log files");
}

TEST_F(LoggingPageTest, EditedValuesSurviveTheJobFile) {
    CBackupJob job;
    job.logTarget = CBackupJob::kLogFixedPath;
    job.logFixedPath = "/var/log/vaultmoor/";
    // A fresh job shown with the fixed target gives the defaults asserted below: 3 files, summary
    // and errors on, actions off, human-readable format.
    page.ShowJob(job);
    EXPECT_TRUE(Control<QRadioButton>("logTargetFixed")->isChecked());
    EXPECT_EQ(Edit("logFixedPathEdit")->text(), "/var/log/vaultmoor/");
    EXPECT_EQ(Edit("numLogfilesEdit")->text(), "3");
    EXPECT_TRUE(Control<QCheckBox>("logSummaryCheck")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("logErrorsCheck")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("logActionsCheck")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("logFormatHuman")->isChecked());

    // Switching to the backup-drive target enables the drive directory box, which must happen
    // before keys are typed into it.
    Click("logTargetBackupDrive");
    QTest::keyClicks(Edit("logDriveDirectoryEdit"), "logs/vaultmoor/");
    // The limit check starts checked, so this click turns it off.
    Click("limitLogfilesCheck");
    // Stored as 12: only the number at the start of the text counts.
    Edit("numLogfilesEdit")->setText("12 files");
    Click("logErrorsCheck");
    Click("logActionsCheck");
    Click("logFormatMachine");
    page.StoreJob(job);
    EXPECT_EQ(job.logTarget, CBackupJob::kLogTargetDrive);
    // The fixed path is kept from the job even though the target is no longer the fixed one.
    EXPECT_EQ(job.logFixedPath, "/var/log/vaultmoor/");
    EXPECT_EQ(job.logTargetDriveDirectory, "logs/vaultmoor/");
    EXPECT_FALSE(job.limitNumLogfiles);
    EXPECT_EQ(job.numLogfiles, 12);
    // Errors was toggled off and actions on, leaving Summary and Actions.
    EXPECT_EQ(job.logContent, CBackupJob::kLogSummary | CBackupJob::kLogActions);
    EXPECT_EQ(job.logFormat, CBackupJob::kLogMachineReadable);

    TempDir dir;
    ASSERT_TRUE(job.Save(dir.PathOf("job.vmj"), false));
    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(dir.PathOf("job.vmj")));
    CSettingsLoggingPage second(settings);
    second.ShowJob(loaded);
    // Storing a second page's view of the loaded job must reproduce the edited job field for
    // field, and the count box shows "12" without the trailing text.
    CBackupJob stored = loaded;
    second.StoreJob(stored);
    EXPECT_TRUE(stored == job);
    EXPECT_EQ(second.findChild<QLineEdit*>("numLogfilesEdit")->text(), "12");
}

TEST_F(LoggingPageTest, NumberOfLogFilesIsTheNumberAtTheStart) {
    // Text with no leading digits gives 0; a large number is kept as typed.
    const std::pair<const char*, std::int32_t> cases[] = {{"abc", 0}, {"0", 0}, {"99999", 99999}};
    CBackupJob job;
    page.ShowJob(job);
    for (const auto& [text, number] : cases) {
        Edit("numLogfilesEdit")->setText(text);
        // The same job is reused, so each store overwrites numLogfiles from the box.
        page.StoreJob(job);
        EXPECT_EQ(job.numLogfiles, number) << text;
    }
}

TEST_F(LoggingPageTest, TheTargetDecidesWhatMayBeChanged) {
    struct Case {
        const char* radio;
        bool options;
        bool fixedPath;
        bool driveDirectory;
    };
    const Case cases[] = {
        {"logTargetFixed", true, true, false},
        {"logTargetBackupDrive", true, false, true},
        {"logTargetNone", false, false, false},
        {"logTargetBackupDir", true, false, false},
    };
    CBackupJob job;
    job.limitNumLogfiles = false;  // the number box does not depend on it
    page.ShowJob(job);
    for (const Case& c : cases) {
        // Clicking a target applies its enabling rule immediately: only kLogNone disables the
        // options, and each path box and its browse button follow their own target.
        Click(c.radio);
        for (const char* name :
             {"limitLogfilesCheck", "numLogfilesEdit", "logSummaryCheck", "logErrorsCheck",
              "logActionsCheck", "logFormatHuman", "logFormatMachine"})
            EXPECT_EQ(Control<QWidget>(name)->isEnabled(), c.options) << c.radio << ' ' << name;
        EXPECT_EQ(Edit("logFixedPathEdit")->isEnabled(), c.fixedPath) << c.radio;
        EXPECT_EQ(Control<QWidget>("logFixedPathBrowse")->isEnabled(), c.fixedPath) << c.radio;
        EXPECT_EQ(Edit("logDriveDirectoryEdit")->isEnabled(), c.driveDirectory) << c.radio;
        EXPECT_EQ(Control<QWidget>("logDriveDirectoryBrowse")->isEnabled(), c.driveDirectory)
            << c.radio;
        // The target radios themselves stay enabled whatever is chosen, so the user can always
        // switch back.
        EXPECT_TRUE(Control<QWidget>(c.radio)->isEnabled());
    }
    // Showing a job without log files applies the rules too.
    job.logTarget = CBackupJob::kLogNone;
    page.ShowJob(job);
    for (const char* name : {"limitLogfilesCheck", "numLogfilesEdit", "logFormatMachine",
                             "logFixedPathEdit", "logDriveDirectoryBrowse"})
        EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
}

TEST_F(LoggingPageTest, FixedDirectoryBrowserHasNoRoot) {
    CBackupJob job;
    job.logTarget = CBackupJob::kLogFixedPath;
    page.ShowJob(job);
    // No root is asked for, and the returned "/srv/logs" is stored with a separator appended, as
    // "/srv/logs/".
    AnswerBrowser(QStringLiteral("/srv/logs"));
    Click("logFixedPathBrowse");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Select Directory for Log Files");
    EXPECT_TRUE(requests[0].root.isEmpty());
    EXPECT_EQ(Edit("logFixedPathEdit")->text(), "/srv/logs/");

    // Cancel leaves the box alone.
    AnswerBrowser(std::nullopt);
    Click("logFixedPathBrowse");
    EXPECT_EQ(Edit("logFixedPathEdit")->text(), "/srv/logs/");
}

TEST_F(LoggingPageTest, BackupDriveBrowserStartsAtTheDriveOfTheCurrentTarget) {
    TempDir dir;
    // The mount point holding the temp directory, which the browser is expected to use as its root
    // because the backup target lies below it.
    const std::string drive = MountPointOf(dir.Path());
    ASSERT_FALSE(drive.empty());
    CBackupJob job;
    job.logTarget = CBackupJob::kLogTargetDrive;
    job.targetType = CBackupJob::kTargetFixedPath;
    job.targetFixedPath = dir.PathOf("backup/");
    page.ShowJob(job);

    AnswerBrowser(QString::fromStdString(dir.PathOf("logs")));
    Click("logDriveDirectoryBrowse");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Select Directory for Log Files");
    EXPECT_EQ(requests[0].root.toStdString(), drive);
    // The box holds the chosen path with the drive's mount point cut off and a separator appended.
    EXPECT_EQ(Edit("logDriveDirectoryEdit")->text().toStdString(),
              dir.PathOf("logs/").substr(drive.size()));

    // The target page stores a labelled drive into the job after this page
    // was shown; a label that no drive carries leaves the browser without a
    // root.
    job.targetType = CBackupJob::kTargetDriveLabel;
    job.targetDriveLabel = "no drive carries this label 7f3a";
    Click("logDriveDirectoryBrowse");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].root.isEmpty());
}

TEST_F(LoggingPageTest, BackupDriveOfALabelSkipsTheDrivesToIgnore) {
    // Two drives carry the label; the settings ignore the first.
    settings.SetDrivesToIgnore("/media/first/");
    DriveLookup lookup;
    // Any path below one of the two mounts maps to that mount, anything else to "/".
    lookup.mountPointOf = [](const std::string& path) -> std::string {
        for (const char* mount : {"/media/first/", "/media/second/"})
            if (path.rfind(mount, 0) == 0)
                return mount;
        return "/";
    };
    lookup.driveByLabel = [](const std::string& label, std::string_view ignore) -> std::string {
        if (label != "BACKUP")
            return {};
        return ignore == "/media/first/" ? "/media/second/" : "/media/first/";
    };
    page.SetDriveLookup(lookup);
    CBackupJob job;
    job.logTarget = CBackupJob::kLogTargetDrive;
    job.targetType = CBackupJob::kTargetDriveLabel;
    job.targetDriveLabel = "BACKUP";
    job.targetDriveLabelDirectory = "sets/";
    page.ShowJob(job);
    AnswerBrowser(QStringLiteral("/media/second/sets/logs"));
    Click("logDriveDirectoryBrowse");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].root, "/media/second/");
    // "/media/second/sets/logs" minus the mount "/media/second/" leaves "sets/logs", stored as
    // "sets/logs/".
    EXPECT_EQ(Edit("logDriveDirectoryEdit")->text(), "sets/logs/");
}

}  // namespace
}  // namespace vm
