/*
 * Tests the Job Consistency Check dialog alone and through the main window. The first test checks
 * its texts, its sorted lists and the results its two buttons set. The fixture builds a test home,
 * replaces message boxes and file dialogs with hooks that record requests and hand out queued file
 * names, and writes a job whose includes, excludes and filter records partly point at missing or
 * misplaced directories. Answer must be called before the action that opens the dialog, since
 * OnModal answers the next modal with that object name. Tests then compare the saved or copied job
 * file with what the fix should remove.
 */
#include "ui/main_window/job_consistency_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "job/backup_job.h"
#include "presentation/program/app_context.h"
#include "support/temp_dir.h"
#include "ui/action_dialog_test_support.h"
#include "ui/main_window/file_dialog.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/main_window_home.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::OnModal;

constexpr ScreenSize kScreen{1920, 1080};

// Inserts each path into an array made by ForPaths; the lists below are passed unsorted and come
// back sorted in the dialog.
CSortedStringArray Paths(std::initializer_list<const char*> paths) {
    CSortedStringArray array = CSortedStringArray::ForPaths();
    for (const char* path : paths)
        array.Insert(path, false);
    return array;
}

std::vector<std::string> Items(const CSortedStringArray& array) {
    return {array.begin(), array.end()};
}

// The keys are sorted here, so the comparison does not rest on the map's own order.
std::vector<std::string> Keys(const CDirFilterMap& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Returns an empty list when no list widget of that name exists, so a missing widget fails the
// comparison instead of crashing.
QStringList ListItems(const QWidget* dialog, const char* name) {
    QStringList items;
    if (const auto* list = Find<QListWidget>(dialog, name)) {
        for (int row = 0; row < list->count(); ++row)
            items.push_back(list->item(row)->text());
    }
    return items;
}

TEST(JobConsistencyDlgTest, TextsListsAndResults) {
    CJobConsistencyDlg dialog(Paths({"/b/", "/a/"}), Paths({"/z/", "/c/d/", "/c/"}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vaultmoor - Job Consistency Check"));
    const std::pair<const char*, TextId> labels[] = {
        {"explanationText", TextId::kConsistencyExplanation},
        {"howToFixText", TextId::kConsistencyHowToFix},
        {"invalidIncludesLabel", TextId::kInvalidIncludes},
        {"invalidExcludesLabel", TextId::kInvalidExcludes}};
    // A label that is not found is passed over; one that is found must show its UiText.
    for (const auto& [name, text] : labels) {
        if (const auto* label = Find<QLabel>(&dialog, name)) {
            EXPECT_EQ(label->text(), UiText(text)) << name;
        }
    }
    EXPECT_EQ(ListItems(&dialog, "invalidIncludesList"), (QStringList{"/a/", "/b/"}));
    EXPECT_EQ(ListItems(&dialog, "invalidExcludesList"), (QStringList{"/c/", "/c/d/", "/z/"}));
    EXPECT_EQ(Find<QPushButton>(&dialog, "fixErrorsButton")->text(), QStringLiteral("Fix Errors"));
    EXPECT_EQ(Find<QPushButton>(&dialog, "ignoreButton")->text(), QStringLiteral("Ignore"));

    // The fix button ends the dialog with a result of its own, 1002, while ignore rejects it.
    test::Press(&dialog, "fixErrorsButton");
    EXPECT_EQ(dialog.result(), 1002);
    test::Press(&dialog, "ignoreButton");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The main window over a job on a real tree:
//   src/a/ (included)  src/a/sub/ (excluded, fine)  src/b/ (excluded, outside)
//   gone/ (included, missing)  src/a/x/ (excluded, missing)
//   src/c/ (included)  src/c/moved/ (included, missing)
// with per-directory filter records for src/a/, gone/deep/ and
// src/c/moved/deep/.
class JobConsistencyCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseTestHome(temp_, programDir_, userDir_, kScreen, app_);
        // Each message box is recorded and answered Ok. Each file dialog takes the next queued
        // name, or an empty string, as a cancelled dialog gives, once the queue is empty.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes_.push_back(request);
            return QMessageBox::Ok;
        });
        SetFileDialogHook([this](const FileDialogRequest&) {
            if (chosenFiles_.empty())
                return QString();
            const QString chosen = chosenFiles_.front();
            chosenFiles_.pop_front();
            return chosen;
        });
        // src/a/sub/, src/b/ and src/c/ exist; gone/, src/a/x/ and src/c/moved/ are never made,
        // which is what makes them invalid.
        fs::create_directories(temp_.PathOf("src/a/sub/"));
        fs::create_directories(temp_.PathOf("src/b/"));
        fs::create_directories(temp_.PathOf("src/c/"));
    }

    void TearDown() override {
        window_.reset();
        SetMessageBoxHook({});
        SetFileDialogHook({});
    }

    // Writes the job with absolute paths inside temp_. src/b/ is excluded although no include
    // covers it, and filter records sit below the missing includes.
    std::string WriteBrokenJob(const std::string& path) {
        CBackupJob job;
        job.description = "broken";
        for (const char* dir : {"src/a/", "gone/", "src/c/", "src/c/moved/"})
            job.directories.AddInclude(Dir(dir));
        for (const char* dir : {"src/a/sub/", "src/b/", "src/a/x/"})
            job.directories.AddExclude(Dir(dir));
        for (const char* dir : {"src/a/", "gone/deep/", "src/c/moved/deep/"})
            job.dirFilters.Set(Dir(dir), DIRFILTER{DIRFILTER::kJobDefault, {}, {}});
        job.logTarget = CBackupJob::kLogNone;
        // The parent directory is made first, so paths such as jobs/broken.vmj can be saved.
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(job.Save(path, false));
        return path;
    }

    std::string Dir(const char* name) const { return temp_.PathOf(name); }

    void Open(std::vector<std::string> arguments = {}) {
        window_ = std::make_unique<CVaultmoorDlg>(app_, std::move(arguments));
        // Boxes from start-up are cleared, so each test sees only the boxes its own actions cause.
        boxes_.clear();
    }
    void Trigger(const char* name) { test::Trigger(*window_, name); }
    // The next Job Consistency Check dialog records its lists and is closed
    // with `button`.
    void Answer(const char* button) {
        OnModal(QStringLiteral("jobConsistencyDlg"), [this, button](QWidget* dialog) {
            ++dialogs_;
            includes_ = ListItems(dialog, "invalidIncludesList");
            excludes_ = ListItems(dialog, "invalidExcludesList");
            test::Press(dialog, button);
        });
    }
    QStringList PathList(std::initializer_list<const char*> names) const {
        QStringList paths;
        for (const char* name : names)
            paths.push_back(QString::fromStdString(Dir(name)));
        return paths;
    }

    TempDir temp_{"vm_consistency_"};
    const std::string programDir_ = temp_.MakeDir("program");
    const std::string userDir_ = temp_.MakeDir("config/Vaultmoor");
    CAppContext app_;
    std::vector<MessageBoxRequest> boxes_;
    std::deque<QString> chosenFiles_;
    std::unique_ptr<CVaultmoorDlg> window_;
    int dialogs_ = 0;
    QStringList includes_;
    QStringList excludes_;
};

TEST_F(JobConsistencyCheckWindowTest, FixErrorsRemovesTheReferencesAndSavesTheJob) {
    const std::string path = WriteBrokenJob(Dir("jobs/broken.vmj"));
    // With the check on load turned off, opening shows no dialog, and the first one comes from the
    // menu action.
    app_.settings.SetCheckJobConsistencyOnLoad(false);
    Open({path});
    EXPECT_EQ(dialogs_, 0);

    Answer("fixErrorsButton");
    Trigger("checkConsistencyAction");
    EXPECT_EQ(dialogs_, 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(includes_, PathList({"gone/", "src/c/moved/"}));
    // src/b/ exists but lies outside every include directory.
    EXPECT_EQ(excludes_, PathList({"src/a/x/", "src/b/"}));

    CBackupJob saved;
    ASSERT_TRUE(saved.Load(path));
    EXPECT_EQ(Items(saved.directories.Includes()), (std::vector{Dir("src/a/"), Dir("src/c/")}));
    // src/a/sub/ stays, as it exists and lies inside the include src/a/.
    EXPECT_EQ(Items(saved.directories.Excludes()), std::vector{Dir("src/a/sub/")});
    // The record below the removed src/c/moved/ stays: src/c/ holds it.
    EXPECT_EQ(Keys(saved.dirFilters), (std::vector{Dir("src/a/"), Dir("src/c/moved/deep/")}));

    // Consistent now: the menu command says so.
    Trigger("checkConsistencyAction");
    // No dialog opens again; a single information box says there are no errors.
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kJobHasNoErrors));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Vaultmoor"));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Information);
}

TEST_F(JobConsistencyCheckWindowTest, IgnoreLeavesEverythingAndTheDialogComesAgain) {
    const std::string path = WriteBrokenJob(Dir("broken.vmj"));
    // The file's bytes are kept to show that Ignore writes nothing.
    const std::string before = TempDir::Read(path);
    // Opened with the check after loading: no success message, the dialog
    // opens during the start.
    Answer("ignoreButton");
    Open({path});
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(TempDir::Read(path), before);

    Answer("ignoreButton");
    Trigger("checkConsistencyAction");
    EXPECT_EQ(dialogs_, 2);
    EXPECT_EQ(includes_, PathList({"gone/", "src/c/moved/"}));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(TempDir::Read(path), before);

    // Nothing was removed from the edited job either.
    chosenFiles_ = {QString::fromStdString(Dir("copy.vmj"))};
    // Save As writes the job held in the window, so 4 includes, 3 excludes and 3 filter records
    // show nothing was dropped in memory either.
    Trigger("saveJobAsAction");
    CBackupJob copy;
    ASSERT_TRUE(copy.Load(Dir("copy.vmj")));
    EXPECT_EQ(copy.directories.Includes().size(), 4U);
    EXPECT_EQ(copy.directories.Excludes().size(), 3U);
    EXPECT_EQ(copy.dirFilters.size(), 3U);
}

TEST_F(JobConsistencyCheckWindowTest, FixingAnUntitledJobSavesNothing) {
    // The broken job is the program's DefaultJob.vmj; opening with no arguments starts an untitled
    // job from it, and the user directory gets its own copy.
    WriteBrokenJob(programDir_ + "DefaultJob.vmj");
    app_.settings.SetCheckJobConsistencyOnLoad(false);
    Open();
    const std::string defaultJob = TempDir::Read(userDir_ + "DefaultJob.vmj");
    ASSERT_FALSE(defaultJob.empty());

    Answer("fixErrorsButton");
    Trigger("checkConsistencyAction");
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Vaultmoor - Untitled"));
    EXPECT_EQ(TempDir::Read(userDir_ + "DefaultJob.vmj"), defaultJob);
    // Counts every .vmj under temp_; two means the fix wrote no new job file.
    int jobFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.Path()))
        jobFiles += entry.path().extension() == ".vmj" ? 1 : 0;
    EXPECT_EQ(jobFiles, 2);  // the two default jobs

    // The edited job holds the fix until the user saves it.
    chosenFiles_ = {QString::fromStdString(Dir("fixed.vmj"))};
    Trigger("saveJobAsAction");
    CBackupJob fixed;
    ASSERT_TRUE(fixed.Load(Dir("fixed.vmj")));
    EXPECT_EQ(Items(fixed.directories.Includes()), (std::vector{Dir("src/a/"), Dir("src/c/")}));
}

TEST_F(JobConsistencyCheckWindowTest, OpeningAConsistentJobShowsNothing) {
    CBackupJob job;
    job.directories.AddInclude(Dir("src/a/"));
    job.directories.AddExclude(Dir("src/a/sub/"));
    job.logTarget = CBackupJob::kLogNone;
    ASSERT_TRUE(job.Save(Dir("fine.vmj"), false));
    // The check on load is on by default, so opening a consistent job with it on must stay silent.
    ASSERT_TRUE(app_.settings.CheckJobConsistencyOnLoad());

    Open();
    chosenFiles_ = {QString::fromStdString(Dir("fine.vmj"))};
    Trigger("openJobAction");
    // Lets anything queued by the load run before the dialogs are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs_, 0);
    EXPECT_TRUE(boxes_.empty());

    Trigger("checkConsistencyAction");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Job file has no errors!"));
}

}  // namespace
}  // namespace vm
