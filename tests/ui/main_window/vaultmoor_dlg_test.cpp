/*
 * Drives the CVaultmoorDlg main window through its named actions and widgets, against a throwaway
 * home directory. The fixture swaps message boxes, file dialogs, desktop open and the power
 * service for hooks. Each hook records every request and takes canned answers from front-first
 * queues. A case queues answers, triggers an action, then checks what was asked and what reached
 * the files on disk. ModalAnswerer handles modal dialogs the window opens on its own. Backup runs
 * copy real files, so cases wait with qWaitFor for run windows, quit signals or countdowns.
 */
#include "ui/main_window/vaultmoor_dlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_listener.h"
#include "engine/run_options.h"
#include "job/backup_job.h"
#include "presentation/program/app_context.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"
#include "ui/main_window/file_dialog.h"
#include "ui/main_window/folder_tree_ctrl.h"
#include "ui/main_window/mount_watcher.h"
#include "ui/main_window_home.h"
#include "ui/options/update_check_dlg.h"
#include "ui/program/about_box.h"
#include "ui/run/backup_dlg.h"
#include "ui/run/shutdown_dlg.h"
#include "ui/widgets/auto_close_msg_box.h"
#include "ui/widgets/desktop_open.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Passed both to UseTestHome and to CSettings::Load, so settings read back from disk use the same
// screen size as the window.
constexpr ScreenSize kScreen{1920, 1080};

// What the fake power service was asked.
struct PowerCalls {
    // Incremented once per successful request; cases compare these counts with the expected power
    // action.
    int suspend = 0;
    int hibernate = 0;
    int powerOff = 0;
};

// Every capability reports true, and every request counts itself in the shared PowerCalls and
// succeeds. Sharing the counters lets the fixture read them from any instance the window builds
// through app_.powerManager.
class FakePowerManager : public PowerManager {
public:
    explicit FakePowerManager(std::shared_ptr<PowerCalls> calls) : calls_(std::move(calls)) {}
    bool CanSuspend() override { return true; }
    bool CanHibernate() override { return true; }
    bool CanPowerOff() override { return true; }
    // The comma operator increments the counter first and then yields true.
    bool Suspend() override { return ++calls_->suspend, true; }
    bool Hibernate() override { return ++calls_->hibernate, true; }
    bool PowerOff() override { return ++calls_->powerOff, true; }

private:
    std::shared_ptr<PowerCalls> calls_;
};

// Answers the modal dialogs the window opens by itself (the self-closing
// error box, the power countdown) while a test waits.
class ModalAnswerer {
public:
    using Handler = std::function<bool(QWidget*)>;

    // The timer fires only while events are processed, for instance inside a modal dialog's own
    // loop or a qWaitFor. A handler returns false when the active modal is not its dialog, so it
    // stays queued and is tried again 5 ms later.
    ModalAnswerer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || handlers_.empty())
                return;
            // Only the front handler is tried, so a handler waiting for its dialog holds back
            // every later one.
            if (handlers_.front()(modal))
                handlers_.pop_front();
        });
        timer_.start();
    }
    // Handlers run in order, each once, for the dialog they accept.
    void Then(Handler handler) { handlers_.push_back(std::move(handler)); }
    // True once each queued handler has accepted a dialog. Cases check it right after the call
    // that opened the modals.
    bool Done() const { return handlers_.empty(); }

private:
    // As a member, the timer and its connection go away with the answerer, so the lambda never
    // runs with a dangling this.
    QTimer timer_;
    std::deque<Handler> handlers_;
};

// A job file with a description, include directories and a fixed target.
std::string WriteJob(const std::string& path, const std::string& description,
                     const std::vector<std::string>& includes = {},
                     const std::string& target = {}) {
    // Parent directories are created first, so nested paths such as "jobs/daily.vmj" can be saved.
    fs::create_directories(fs::path(path).parent_path());
    CBackupJob job;
    job.description = description;
    for (const std::string& include : includes)
        job.directories.AddInclude(include, true);
    job.targetFixedPath = target;
    job.logTarget = CBackupJob::kLogNone;
    // EXPECT rather than ASSERT: a failed save is reported, but the path is still returned to the
    // caller.
    EXPECT_TRUE(job.Save(path, false));
    return path;
}

// Every file below `directory` with the given name.
int CountFilesNamed(const std::string& directory, const std::string& name) {
    // Used to check that each source file lands exactly once under the target, whatever directory
    // layout the backup makes.
    int count = 0;
    std::error_code error;
    // The error_code overloads stop the walk at the first error instead of throwing. A missing
    // directory therefore counts 0.
    for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error))
        count += it->is_regular_file() && it->path().filename() == name ? 1 : 0;
    return count;
}

class VaultmoorDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets up app_ with the temporary program and user directories and the fixed screen size.
        test::UseTestHome(temp_, programDir_, userDir_, kScreen, app_);
        // The factory copies the shared pointer, so every manager the window creates writes into
        // the fixture's power_ counters.
        app_.powerManager = [calls = power_] { return std::make_unique<FakePowerManager>(calls); };

        // Each box is logged, then answered with the next queued button. Ok is used once the queue
        // is empty, so an unexpected question never blocks a case.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes_.push_back(request);
            if (answers_.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
        // An empty QString is returned when no file is queued, which the window treats as a
        // cancelled dialog. The Yes-for-untitled case relies on this for its second dialog.
        SetFileDialogHook([this](const FileDialogRequest& request) {
            fileDialogs_.push_back(request);
            if (chosenFiles_.empty())
                return QString();
            const QString chosen = chosenFiles_.front();
            chosenFiles_.pop_front();
            return chosen;
        });
        // Records each document or URL that would be opened and reports success with 0.
        SetDesktopOpenHook([this](const std::string& document) {
            opened_.push_back(document);
            return 0;
        });
    }

    // The window goes first, while the hooks are still installed. The hooks are then cleared
    // because they capture this, or locals in the countdown case, and must not outlive the
    // fixture.
    void TearDown() override {
        window_.reset();
        SetMessageBoxHook({});
        SetFileDialogHook({});
        SetDesktopOpenHook({});
        SetShutdownCountdownHook({});
    }

    CVaultmoorDlg& Open(std::vector<std::string> arguments = {}) {
        // Assigning to window_ builds the new window before the previous one is destroyed.
        window_ = std::make_unique<CVaultmoorDlg>(app_, std::move(arguments));
        // Recreated for each window, so Quit() only sees QuitRequested from the current one.
        quitSpy_ = std::make_unique<QSignalSpy>(window_.get(), &CVaultmoorDlg::QuitRequested);
        return *window_;
    }

    // Returns nullptr for an unknown name. RecentItems relies on this to stop.
    QAction* Action(const char* name) { return window_->findChild<QAction*>(name); }
    void Trigger(const char* name) { test::Trigger(*window_, name); }
    QPlainTextEdit* Description() {
        return window_->findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"));
    }
    std::string DescriptionText() { return Description()->toPlainText().toStdString(); }
    QString Title() { return window_->windowTitle(); }
    CBackupDlg* RunWindow() { return window_->findChild<CBackupDlg*>(); }
    // The recent-job items from top to bottom.
    std::vector<QString> RecentItems() {
        std::vector<QString> items;
        // Scans recentJobAction0, 1, 2 and so on, stopping at the first index with no action.
        for (int i = 0; QAction* action = Action(("recentJobAction" + std::to_string(i)).c_str());
             ++i)
            items.push_back(action->text());
        return items;
    }
    // The settings as written to their file.
    CSettings SettingsOnDisk() {
        CSettings settings;
        // Reads the file afresh instead of using app_.settings, so cases see only what the window
        // actually persisted.
        settings.Load(app_.startup.settingsPath, kScreen);
        return settings;
    }
    void PostRun(RunOperation operation, RunOptions options = RunOptions::kNone) {
        // Cases wait for the resulting run window with qWaitFor instead of expecting it on return.
        window_->RequestRun(operation, options);
    }
    // A job that backs up `files` files from a fresh source into a fresh
    // target.
    std::string BackupJob(int files = 3) {
        // With the default of 3, the source holds file0.txt to file2.txt with the contents
        // "content 0" to "content 2". These are the names CountFilesNamed later looks for under
        // the target.
        const std::string source = temp_.MakeDir("source");
        for (int i = 0; i < files; ++i)
            temp_.Write("source/file" + std::to_string(i) + ".txt", "content " + std::to_string(i));
        return WriteJob(temp_.PathOf("backup.vmj"), "backup", {source}, temp_.MakeDir("target"));
    }
    bool Quit() { return quitSpy_->count() > 0; }

    // Declaration order matters: temp_ must exist before programDir_ and userDir_ are made inside
    // it. Later code appends file names directly onto both strings.
    TempDir temp_{"vm_main_window_"};
    const std::string programDir_ = temp_.MakeDir("program");
    const std::string userDir_ = temp_.MakeDir("config/Vaultmoor");
    CAppContext app_;
    std::shared_ptr<PowerCalls> power_ = std::make_shared<PowerCalls>();

    // answers_ and chosenFiles_ are consumed front-first by the hooks. boxes_, fileDialogs_ and
    // opened_ keep every request in order.
    std::deque<QMessageBox::StandardButton> answers_;
    std::vector<MessageBoxRequest> boxes_;
    std::deque<QString> chosenFiles_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::vector<std::string> opened_;

    std::unique_ptr<CVaultmoorDlg> window_;
    std::unique_ptr<QSignalSpy> quitSpy_;
};

TEST_F(VaultmoorDlgTest, MenusPagesAndTitleOfAnUntitledJob) {
    Open();
    EXPECT_EQ(Title(), QStringLiteral("Vaultmoor - Untitled"));
    // The layout must enforce at least 740 by 590.
    EXPECT_GE(window_->minimumWidth(), 740);
    EXPECT_GE(window_->minimumHeight(), 590);

    struct Item {
        const char* name;
        TextId textId;
        QKeySequence shortcut;
    };
    // An empty QKeySequence means the action must have no shortcut at all.
    const Item items[] = {
        {"newJobAction", TextId::kMenuNewJob, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"openJobAction", TextId::kMenuOpenJob, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"saveJobAction", TextId::kMenuSaveJob, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"saveJobAsAction", TextId::kMenuSaveJobAs, {}},
        {"saveAsDefaultAction", TextId::kMenuSaveAsDefault, {}},
        {"exitAction", TextId::kMenuExit, {}},
        {"createLinkAction", TextId::kMenuCreateLink, {}},
        {"checkConsistencyAction", TextId::kMenuCheckConsistency, {}},
        {"optionsAction", TextId::kMenuOptions, {}},
        {"savePositionAction", TextId::kMenuSavePosition, {}},
        {"savePositionOnExitAction", TextId::kMenuSavePositionOnExit, {}},
        {"manualAction", TextId::kMenuManual, QKeySequence(Qt::Key_F1)},
        {"homepageAction", TextId::kMenuHomepage, {}},
        {"checkUpdatesAction", TextId::kMenuCheckUpdates, {}},
        {"aboutAction", TextId::kMenuAbout, {}},
    };
    for (const Item& item : items) {
        QAction* action = Action(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), UiMenuText(item.textId)) << item.name;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    }
    for (const auto& [name, textId] : {std::pair{"fileMenu", TextId::kMenuFile},
                                       {"extrasMenu", TextId::kMenuExtras},
                                       {"windowMenu", TextId::kMenuWindow},
                                       {"helpMenu", TextId::kMenuHelp}}) {
        auto* menu = window_->findChild<QMenu*>(name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->title(), UiText(textId));
    }
    EXPECT_TRUE(Action("optionsAction")->isEnabled());
    // Saving the position on exit is on in the fresh test settings.
    EXPECT_TRUE(Action("savePositionOnExitAction")->isChecked());

    auto* tabs = window_->findChild<QTabWidget*>(QStringLiteral("mainTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Job Settings"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Log View"));
    EXPECT_NE(Description(), nullptr);
}

// The save question before New Job, for each answer.
struct SaveAnswerCase {
    // fileRewritten says whether the job file ends up holding the edit. commandDone says whether
    // New Job went ahead and loaded the default job.
    QMessageBox::StandardButton answer;
    bool fileRewritten;
    bool commandDone;
};

class SaveQuestionTest : public VaultmoorDlgTest,
                         public ::testing::WithParamInterface<SaveAnswerCase> {};

TEST_P(SaveQuestionTest, NewJobAfterAnEdit) {
    const SaveAnswerCase& c = GetParam();
    // The default job gets a recognisable description, so a completed New Job can be told apart
    // from the edited job.
    WriteJob(userDir_ + "DefaultJob.vmj", "from the default job");
    const std::string path = WriteJob(temp_.PathOf("jobs/daily.vmj"), "daily");
    Open({path});
    ASSERT_EQ(Title(), QString::fromStdString("Vaultmoor - " + path));
    // Editing the description marks the job changed, which is what makes New Job ask.
    Description()->setPlainText(QStringLiteral("edited"));

    // Only one answer is queued; any later question is answered Ok by the hook.
    answers_ = {c.answer};
    Trigger("newJobAction");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kSaveChangesQuestion));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Question"));
    EXPECT_EQ(boxes_[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    CBackupJob onDisk;
    ASSERT_TRUE(onDisk.Load(path));
    EXPECT_EQ(onDisk.description, c.fileRewritten ? "edited" : "daily");
    if (c.commandDone) {
        EXPECT_EQ(DescriptionText(), "from the default job");
        EXPECT_EQ(Title(), QStringLiteral("Vaultmoor - Untitled"));
    } else {
        EXPECT_EQ(DescriptionText(), "edited");
        EXPECT_EQ(Title(), QString::fromStdString("Vaultmoor - " + path));
    }
    // The new job has no changes: no second question.
    boxes_.clear();
    Trigger("newJobAction");
    EXPECT_EQ(boxes_.size(), c.commandDone ? 0U : 1U);
}

// Yes saves and proceeds, No proceeds without saving, and Cancel does neither.
INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestionTest,
                         ::testing::Values(SaveAnswerCase{QMessageBox::Yes, true, true},
                                           SaveAnswerCase{QMessageBox::No, false, true},
                                           SaveAnswerCase{QMessageBox::Cancel, false, false}));

TEST_F(VaultmoorDlgTest, YesForAnUntitledJobAsksForANameAndSavesThere) {
    Open();
    Description()->setPlainText(QStringLiteral("fresh"));
    const std::string path = temp_.PathOf("jobs/fresh.vmj");
    fs::create_directories(temp_.PathOf("jobs"));
    chosenFiles_ = {QString::fromStdString(path)};
    answers_ = {QMessageBox::Yes};
    // The first dialog is the Save dialog for the untitled job and takes the queued path. The Open
    // dialog that follows finds the queue empty and gets an empty string.
    Trigger("openJobAction");  // the open dialog is then cancelled

    ASSERT_EQ(fileDialogs_.size(), 2U);
    EXPECT_EQ(fileDialogs_[0].kind, FileDialogRequest::Kind::kSave);
    EXPECT_EQ(fileDialogs_[1].kind, FileDialogRequest::Kind::kOpen);
    EXPECT_EQ(fileDialogs_[0].filter, QStringLiteral("Backup-Jobs (*.vmj);;All Files (*)"));
    CBackupJob onDisk;
    ASSERT_TRUE(onDisk.Load(path));
    EXPECT_EQ(onDisk.description, "fresh");
    EXPECT_EQ(Title(), QString::fromStdString("Vaultmoor - " + path));
    // The saved file's directory becomes the last job directory, with a trailing separator.
    EXPECT_EQ(SettingsOnDisk().LastJobDirectory(), temp_.PathOf("jobs/"));
    // The menu shows only the file name while full paths are off.
    EXPECT_EQ(RecentItems(), std::vector<QString>{QStringLiteral("fresh.vmj")});
}

TEST_F(VaultmoorDlgTest, OpenStartsInTheJobDirectoryAndEntersTheRecentList) {
    const std::string path = WriteJob(temp_.PathOf("jobs/weekly.vmj"), "weekly");
    app_.settings.SetLastJobDirectory(temp_.PathOf("last/"));
    app_.settings.SetDefaultJobDirectory(temp_.PathOf("fixed/"));
    Open();

    chosenFiles_ = {QString::fromStdString(path)};
    Trigger("openJobAction");
    ASSERT_EQ(fileDialogs_.size(), 1U);
    // By default the open dialog starts in the last job directory, not the fixed one.
    EXPECT_EQ(fileDialogs_[0].initialPath, QString::fromStdString(temp_.PathOf("last/")));
    EXPECT_EQ(DescriptionText(), "weekly");
    EXPECT_EQ(Title(), QString::fromStdString("Vaultmoor - " + path));
    EXPECT_TRUE(boxes_.empty());
    const CSettings disk = SettingsOnDisk();
    // Opening replaces the last directory with the opened file's directory and writes the settings
    // file at once.
    EXPECT_EQ(disk.LastJobDirectory(), temp_.PathOf("jobs/"));
    ASSERT_EQ(disk.RecentJobs().Size(), 1U);
    EXPECT_EQ(disk.RecentJobs()[0], path);

    // Method 1 starts in the fixed directory.
    app_.settings.SetJobDirectoryMethod(1);
    // After method 1 is set, the dialog starts in the fixed directory even though the last
    // directory is now "jobs/".
    Trigger("openJobAction");
    ASSERT_EQ(fileDialogs_.size(), 2U);
    EXPECT_EQ(fileDialogs_[1].initialPath, QString::fromStdString(temp_.PathOf("fixed/")));
}

TEST_F(VaultmoorDlgTest, OpenOfAnUnreadableFileKeepsTheJob) {
    Open();
    Description()->setPlainText(QStringLiteral("kept"));
    const std::string missing = temp_.PathOf("gone.vmj");
    chosenFiles_ = {QString::fromStdString(missing)};
    // The first box is the save question. The load error is the second box, with a Critical icon.
    answers_ = {QMessageBox::No};  // do not save the edit
    Trigger("openJobAction");
    ASSERT_EQ(boxes_.size(), 2U);
    EXPECT_EQ(boxes_[1].text, UiFormat(TextId::kJobLoadError, missing.c_str()));
    EXPECT_EQ(boxes_[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes_[1].icon, QMessageBox::Critical);
    EXPECT_EQ(DescriptionText(), "kept");
    // A failed load neither replaces the current job nor enters the recent list.
    EXPECT_TRUE(RecentItems().empty());
}

TEST_F(VaultmoorDlgTest, SaveOfAnUntitledJobAsksForANameAndReportsAFailure) {
    Open();
    Description()->setPlainText(QStringLiteral("one"));
    const std::string bad = temp_.PathOf("no/such/dir/job.vmj");
    chosenFiles_ = {QString::fromStdString(bad)};
    // An untitled job needs a name, so Save opens a dialog. A path in a missing directory fails
    // with kJobSaveError and the job stays untitled.
    Trigger("saveJobAction");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiFormat(TextId::kJobSaveError, bad.c_str()));
    EXPECT_EQ(Title(), QStringLiteral("Vaultmoor - Untitled"));

    const std::string good = temp_.PathOf("job.vmj");
    chosenFiles_ = {QString::fromStdString(good)};
    Trigger("saveJobAsAction");
    EXPECT_EQ(Title(), QString::fromStdString("Vaultmoor - " + good));
    Description()->setPlainText(QStringLiteral("two"));
    Trigger("saveJobAction");  // no dialog for a titled job
    // Only two dialogs in total shows that the third save went straight to the titled job's file.
    EXPECT_EQ(fileDialogs_.size(), 2U);
    EXPECT_EQ(fileDialogs_[1].kind, FileDialogRequest::Kind::kSave);
    CBackupJob onDisk;
    ASSERT_TRUE(onDisk.Load(good));
    EXPECT_EQ(onDisk.description, "two");
    // Saved: closing asks nothing.
    boxes_.clear();
    // close() returns true: the window accepted the close without asking.
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(VaultmoorDlgTest, SaveAsDefaultWritesTheDefaultJobAndKeepsTheTitle) {
    const std::string path = WriteJob(temp_.PathOf("own.vmj"), "own");
    Open({path});
    Description()->setPlainText(QStringLiteral("template"));
    // Writes the current settings to DefaultJob.vmj in the user directory. The job keeps its own
    // path and its unsaved state.
    Trigger("saveAsDefaultAction");
    CBackupJob written;
    ASSERT_TRUE(written.Load(userDir_ + "DefaultJob.vmj"));
    EXPECT_EQ(written.description, "template");
    EXPECT_EQ(Title(), QString::fromStdString("Vaultmoor - " + path));
    // The job itself still has unsaved changes.
    answers_ = {QMessageBox::Cancel};
    Trigger("newJobAction");
    EXPECT_EQ(boxes_.size(), 1U);
}

TEST_F(VaultmoorDlgTest, RecentJobsNewestFirstWithinTheLimitAndNeverMoved) {
    // With a limit of 3, opening one, two, three and four drops "one" and lists the newest first.
    app_.settings.SetMaxRecentJobs(3);
    Open();
    std::vector<std::string> paths;
    for (const char* name : {"one", "two", "three", "four"})
        paths.push_back(WriteJob(temp_.PathOf(std::string("jobs/") + name + ".vmj"), name));
    for (const std::string& path : paths) {
        chosenFiles_ = {QString::fromStdString(path)};
        Trigger("openJobAction");
    }
    const std::vector<QString> expected = {QStringLiteral("four.vmj"), QStringLiteral("three.vmj"),
                                           QStringLiteral("two.vmj")};
    EXPECT_EQ(RecentItems(), expected);

    // Opening a listed job again changes nothing.
    chosenFiles_ = {QString::fromStdString(paths[2])};
    Trigger("openJobAction");
    EXPECT_EQ(RecentItems(), expected);
    // Index 2 is the third item, two.vmj: it loads "two" and leaves the order untouched.
    Trigger("recentJobAction2");
    EXPECT_EQ(DescriptionText(), "two");
    EXPECT_EQ(RecentItems(), expected);
    EXPECT_EQ(SettingsOnDisk().RecentJobs().Size(), 3U);

    // Full paths in the menu.
    app_.settings.SetShowFullPath(true);
    chosenFiles_ = {QString::fromStdString(WriteJob(temp_.PathOf("five.vmj"), "five"))};
    Trigger("openJobAction");
    EXPECT_EQ(RecentItems().front(), QString::fromStdString(temp_.PathOf("five.vmj")));
}

TEST_F(VaultmoorDlgTest, RelativeRecentEntryOpensFromAnotherCurrentDirectory) {
    // With relative paths on, a job below the program directory is stored relative to it, as
    // "jobs/portable.vmj".
    app_.settings.SetUseRelativePaths(true);
    const std::string path = WriteJob(programDir_ + "jobs/portable.vmj", "portable");
    Open();
    chosenFiles_ = {QString::fromStdString(path)};
    Trigger("openJobAction");
    ASSERT_EQ(SettingsOnDisk().RecentJobs().Size(), 1U);
    EXPECT_EQ(SettingsOnDisk().RecentJobs()[0], "jobs/portable.vmj");

    // New Job first, so the recent entry really loads the job again.
    Trigger("newJobAction");
    const fs::path before = fs::current_path();
    // A different current directory shows that the relative entry is resolved against the program
    // directory, not the process directory. The old directory is restored right after the trigger.
    fs::current_path(temp_.MakeDir("elsewhere"));
    Trigger("recentJobAction0");
    fs::current_path(before);
    EXPECT_EQ(DescriptionText(), "portable");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(VaultmoorDlgTest, DeletedRecentJobOffersRemoval) {
    const std::string path = WriteJob(temp_.PathOf("vanishing.vmj"), "vanishing");
    Open({path});
    // New Job leaves the title at Untitled, which stays so after the entry is removed.
    Trigger("newJobAction");
    fs::remove(path);

    // No keeps the entry both in the menu and on disk.
    answers_ = {QMessageBox::No};
    Trigger("recentJobAction0");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiFormat(TextId::kRecentLoadQuestion, path.c_str()));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Question);
    // The question has a Question icon under an Error caption and offers only Yes and No.
    EXPECT_EQ(boxes_[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(RecentItems().size(), 1U);
    EXPECT_EQ(SettingsOnDisk().RecentJobs().Size(), 1U);

    // Yes removes the dead entry from the menu and from the settings file.
    answers_ = {QMessageBox::Yes};
    Trigger("recentJobAction0");
    EXPECT_TRUE(RecentItems().empty());
    EXPECT_EQ(SettingsOnDisk().RecentJobs().Size(), 0U);
    EXPECT_EQ(Title(), QStringLiteral("Vaultmoor - Untitled"));
}

TEST_F(VaultmoorDlgTest, DefaultJobIsCopiedFromTheProgramDirectoryAtStart) {
    // Only the program directory has a default job. At start it is copied into the user directory
    // and loaded as the untitled job.
    WriteJob(programDir_ + "DefaultJob.vmj", "shipped");
    Open();
    EXPECT_EQ(DescriptionText(), "shipped");
    EXPECT_EQ(Title(), QStringLiteral("Vaultmoor - Untitled"));
    CBackupJob copy;
    ASSERT_TRUE(copy.Load(userDir_ + "DefaultJob.vmj"));
    EXPECT_EQ(copy.description, "shipped");
}

TEST_F(VaultmoorDlgTest, CommandLineErrorIsShownAndTheDefaultJobOpens) {
    // "-b" with no job file is reported in a box parented to the main window, and the default job
    // opens instead.
    Open({"-b"});
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kJobFileNotSpecified));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes_[0].parent, window_.get());
    // Processing events delivers anything the start posted; still no run window and no quit.
    QCoreApplication::processEvents();
    EXPECT_EQ(RunWindow(), nullptr);
    EXPECT_FALSE(Quit());
}

TEST_F(VaultmoorDlgTest, BackupAndExitFromTheCommandLine) {
    const std::string job = BackupJob();
    // Job, backup and exit: the window loads the job, runs the backup, then emits QuitRequested
    // exactly once.
    Open({job, "-b", "-x"});
    EXPECT_EQ(DescriptionText(), "backup");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Quit(); }, 20000));
    EXPECT_EQ(quitSpy_->count(), 1);
    EXPECT_EQ(RunWindow(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CountFilesNamed(temp_.PathOf("target"), "file" + std::to_string(i) + ".txt"), 1);
    EXPECT_EQ(power_->powerOff + power_->suspend + power_->hibernate, 0);
}

TEST_F(VaultmoorDlgTest, MissingJobWithBackupShowsTheErrorAndStaysOpen) {
    const std::string missing = temp_.PathOf("missing.vmj");
    ModalAnswerer answerer;
    int seconds = -1;
    bool textShown = false;
    // While Open is still running, the load error comes up in a self-closing box. Here it must
    // show 0 seconds left, unlike the 10 seconds seen when a power option follows.
    answerer.Then([&](QWidget* modal) {
        auto* box = qobject_cast<CAutoCloseMsgBox*>(modal);
        if (box == nullptr)
            return false;
        seconds = box->SecondsLeft();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
        for (const QLabel* label : box->findChildren<QLabel*>())
            textShown =
                textShown || label->text() == UiFormat(TextId::kJobLoadError, missing.c_str());
        box->accept();
        return true;
    });
    Open({missing, "-b"});
    // Open returns only after the modal box was handled, so the answerer is already done.
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(textShown);
    EXPECT_EQ(Title(), QStringLiteral("Vaultmoor - Untitled"));
    QCoreApplication::processEvents();
    EXPECT_EQ(RunWindow(), nullptr);
    EXPECT_FALSE(Quit());
    // A job that failed to load does not enter the recent list.
    EXPECT_TRUE(SettingsOnDisk().RecentJobs().Entries().empty());
}

// A job file that cannot be loaded with a power request: the error box
// closes itself, the countdown follows.
struct PowerCase {
    // option follows "-b". countdownAccepted chooses between a countdown that ran out (accept) and
    // a cancelled one (reject). The counts and quits give the expected outcome.
    const char* option;
    bool countdownAccepted;
    int powerOffs;
    int suspends;
    bool quits;
};

class MissingJobPowerTest : public VaultmoorDlgTest,
                            public ::testing::WithParamInterface<PowerCase> {};

TEST_P(MissingJobPowerTest, CountdownThenPowerState) {
    const PowerCase& c = GetParam();
    ModalAnswerer answerer;
    int seconds = -1;
    // The self-closing error box must start its countdown at 10 seconds when a power option is
    // given.
    answerer.Then([&](QWidget* modal) {
        auto* box = qobject_cast<CAutoCloseMsgBox*>(modal);
        if (box == nullptr)
            return false;
        seconds = box->SecondsLeft();
        box->accept();
        return true;
    });
    answerer.Then([&](QWidget* modal) {
        auto* countdown = qobject_cast<CShutdownDlg*>(modal);
        if (countdown == nullptr)
            return false;
        // Accepted is how the countdown ends by itself.
        c.countdownAccepted ? countdown->accept() : countdown->reject();
        return true;
    });
    // Both modals come up and are answered while the constructor runs.
    Open({temp_.PathOf("missing.vmj"), "-b", c.option});
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(seconds, 10);
    EXPECT_EQ(power_->powerOff, c.powerOffs);
    EXPECT_EQ(power_->suspend, c.suspends);
    // The quit is delivered from the event loop.
    EXPECT_FALSE(Quit());
    QCoreApplication::processEvents();
    EXPECT_EQ(Quit(), c.quits);
}

// "-po" run out: one power-off and a quit. "-po" cancelled: nothing and no quit. "-ps" run out:
// one suspend and no quit.
INSTANTIATE_TEST_SUITE_P(Options, MissingJobPowerTest,
                         ::testing::Values(PowerCase{"-po", true, 1, 0, true},
                                           PowerCase{"-po", false, 0, 0, false},
                                           PowerCase{"-ps", true, 0, 1, false}));

TEST_F(VaultmoorDlgTest, SecondRunRequestIsIgnoredWhileARunWindowIsOpen) {
    Open({BackupJob()});
    window_->show();
    // Requests a run while the window is visible. It is an interactive run, not one from the
    // command line.
    PostRun(RunOperation::kBackup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() != nullptr; }, 5000));
    CBackupDlg* first = RunWindow();
    PostRun(RunOperation::kBackup);
    PostRun(RunOperation::kBackupAndCleanup);
    // Delivers both later requests; they must not open a second run window.
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->findChildren<CBackupDlg*>().size(), 1);
    EXPECT_EQ(RunWindow(), first);
    // An interactive run keeps its window open when it has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->IsWorkerRunning(); }, 20000));
    // Gives the finished run window a moment to close if it were going to.
    QTest::qWait(50);
    EXPECT_EQ(RunWindow(), first);
    EXPECT_FALSE(Quit());
}

TEST_F(VaultmoorDlgTest, ClosingDuringARunStopsItWithoutItsQuestionAndQuitsAfterIt) {
    // Twenty files for this run, instead of the default three.
    Open({BackupJob(20)});
    window_->show();
    PostRun(RunOperation::kBackup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() != nullptr; }, 5000));

    // Closing during a run is refused at first: the window stays visible, stops the run and quits
    // once it is over.
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Quit(); }, 20000));
    EXPECT_EQ(RunWindow(), nullptr);
    // No question of the run window (nor of the unchanged job).
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(VaultmoorDlgTest, ExitWithoutARunQuitsWhenTheFirstRunWindowCloses) {
    // "-x" without "-b" starts no run at open. The exit applies to the first run started later.
    Open({BackupJob(), "-x"});
    QCoreApplication::processEvents();
    EXPECT_EQ(RunWindow(), nullptr);
    PostRun(RunOperation::kBackup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RunWindow()->IsWorkerRunning(); }, 20000));
    QTest::qWait(20);
    // The run has finished, but its window stays open until the user closes it, and only then does
    // the window quit.
    EXPECT_FALSE(Quit());  // the finished run window waits for the user
    RunWindow()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Quit(); }, 5000));
    EXPECT_EQ(RunWindow(), nullptr);
}

TEST_F(VaultmoorDlgTest, RunButtonStartsARunAndRebuildingArchivesHoldsForOneRun) {
    Open({BackupJob()});
    window_->show();
    auto* rebuild = window_->findChild<QCheckBox*>(QStringLiteral("rebuildArchivesCheck"));
    auto* backupNow = window_->findChild<QPushButton*>(QStringLiteral("backupNowButton"));
    ASSERT_NE(rebuild, nullptr);
    ASSERT_NE(backupNow, nullptr);
    // Rebuilding archives is passed to the run as kRebuildArchives. The box stays ticked while the
    // run window is open and is cleared once that window closes.
    rebuild->setChecked(true);
    QTest::mouseClick(backupNow, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() != nullptr; }, 5000));
    EXPECT_EQ(RunWindow()->Options(), RunOptions::kRebuildArchives);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RunWindow()->IsWorkerRunning(); }, 20000));
    EXPECT_TRUE(rebuild->isChecked());
    RunWindow()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() == nullptr; }, 5000));
    EXPECT_FALSE(rebuild->isChecked());
}

// A run asked to power the computer down: the run window closes itself, the
// countdown runs, then the power state is applied unless it was cancelled.
class RunPowerTest : public VaultmoorDlgTest, public ::testing::WithParamInterface<bool> {};

// Both hibernate and standby are requested, yet only hibernate is applied. The hook stands in for
// the countdown dialog, and its return value says whether the countdown ran out.
TEST_P(RunPowerTest, CountdownAfterTheRun) {
    const bool countdownRunsOut = GetParam();
    int countdowns = 0;
    SetShutdownCountdownHook([&] {
        ++countdowns;
        return countdownRunsOut;
    });
    Open({BackupJob()});
    PostRun(RunOperation::kBackup, RunOptions::kHibernate | RunOptions::kStandby);
    ASSERT_TRUE(QTest::qWaitFor([&] { return countdowns > 0; }, 20000));
    // Cleared right after the wait, because the hook captures locals of this case.
    SetShutdownCountdownHook({});
    EXPECT_EQ(countdowns, 1);
    EXPECT_EQ(power_->hibernate, countdownRunsOut ? 1 : 0);
    EXPECT_EQ(power_->suspend, 0);
    // The run window closes by itself before the countdown.
    EXPECT_EQ(RunWindow(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Quit());
}

INSTANTIATE_TEST_SUITE_P(Countdown, RunPowerTest, ::testing::Values(true, false));

TEST_F(VaultmoorDlgTest, MinimisingHidesTheRunWindowAndRestoringShowsIt) {
    Open({BackupJob()});
    window_->show();
    PostRun(RunOperation::kBackup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() != nullptr; }, 5000));
    CBackupDlg* run = RunWindow();
    EXPECT_TRUE(run->isVisible());
    // Minimising the main window hides its run window, and restoring shows it again.
    window_->showMinimized();
    EXPECT_FALSE(run->isVisible());
    window_->showNormal();
    EXPECT_TRUE(run->isVisible());
}

TEST_F(VaultmoorDlgTest, MinimisedStartKeepsTheRunWindowHidden) {
    const std::string job = BackupJob();
    // "-m" starts minimised, and the run window started by "-b" is created hidden.
    Open({job, "-b", "-m"});
    EXPECT_TRUE(window_->isMinimized());
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunWindow() != nullptr; }, 5000));
    EXPECT_FALSE(RunWindow()->isVisible());
}

TEST_F(VaultmoorDlgTest, WindowPositionIsSavedOnExitAndRestored) {
    Open();
    window_->show();
    window_->move(120, 90);
    window_->resize(900, 700);
    // Saving the position on exit is on, so closing stores 120, 90, 900 by 700.
    ASSERT_TRUE(window_->close());
    const WindowRect saved = SettingsOnDisk().MainWindow();
    EXPECT_EQ(saved, (WindowRect{120, 90, 900, 700}));

    // The next window reads its position from the settings just loaded from disk.
    app_.settings = SettingsOnDisk();
    Open();
    EXPECT_EQ(window_->pos(), QPoint(120, 90));
    EXPECT_EQ(window_->size(), QSize(900, 700));

    // Turned off, the position stays where it was stored.
    Trigger("savePositionOnExitAction");
    EXPECT_FALSE(Action("savePositionOnExitAction")->isChecked());
    EXPECT_FALSE(SettingsOnDisk().SaveWindowPos());
    window_->show();
    window_->move(10, 10);
    ASSERT_TRUE(window_->close());
    EXPECT_EQ(SettingsOnDisk().MainWindow(), saved);
    // "Now" stores it anyway.
    Trigger("savePositionAction");
    EXPECT_EQ(SettingsOnDisk().MainWindow().left, 10);
}

TEST_F(VaultmoorDlgTest, EscapeClosesThroughTheSaveQuestionAndEnterDoesNothing) {
    Open();
    window_->show();
    Description()->setPlainText(QStringLiteral("edited"));
    // Return triggers nothing. Escape goes through the normal close, which asks about the unsaved
    // edit; Cancel keeps the window open.
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(window_->isVisible());
    answers_ = {QMessageBox::Cancel};
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_EQ(boxes_.size(), 1U);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(VaultmoorDlgTest, ConsistencyCheckReportsAndFixesInvalidDirectories) {
    const std::string kept = temp_.MakeDir("kept");
    const std::string path =
        WriteJob(temp_.PathOf("job.vmj"), "job", {kept, temp_.PathOf("moved/")});
    // With the check on load off, opening the job raises no box.
    app_.settings.SetCheckJobConsistencyOnLoad(false);
    Open({path});
    EXPECT_TRUE(boxes_.empty());

    ModalAnswerer answerer;
    // The consistency dialog is a modal with a fixErrorsButton, not a message box. Fixing removes
    // the invalid include and rewrites the job file.
    answerer.Then([](QWidget* modal) {
        auto* fix = modal->findChild<QPushButton*>(QStringLiteral("fixErrorsButton"));
        if (fix != nullptr)
            fix->click();
        return fix != nullptr;
    });
    Trigger("checkConsistencyAction");
    EXPECT_TRUE(answerer.Done());
    EXPECT_TRUE(boxes_.empty());
    CBackupJob fixed;
    ASSERT_TRUE(fixed.Load(path));
    EXPECT_EQ(fixed.directories.Includes().size(), 1U);

    boxes_.clear();
    // A second check finds nothing and reports it in an Information box captioned "Vaultmoor".
    Trigger("checkConsistencyAction");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kJobHasNoErrors));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Vaultmoor"));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Information);
}

TEST_F(VaultmoorDlgTest, LinkNeedsASavedJobAndHelpCommandsOpenTheirPages) {
    Open();
    // An untitled job cannot get a link; a warning asks to save first.
    Trigger("createLinkAction");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kSaveJobFirst));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Warning);

    Trigger("homepageAction");
    Trigger("manualAction");
    ASSERT_EQ(opened_.size(), 2U);
    EXPECT_EQ(opened_[0], "http://www.vaultmoor.org");
    // The manual opens from the program directory's doc/english/index.html.
    EXPECT_EQ(opened_[1], programDir_ + "doc/english/index.html");

    ModalAnswerer answerer;
    answerer.Then([](QWidget* modal) {
        auto* about = qobject_cast<CAboutBox*>(modal);
        if (about != nullptr)
            about->accept();
        return about != nullptr;
    });
    Trigger("aboutAction");
    EXPECT_TRUE(answerer.Done());
}

TEST_F(VaultmoorDlgTest, UpdateCheckOpensTheDownloadOrTheHomepageOfTheHostSetting) {
    test::HttpTestServer server;
    ASSERT_EQ(server.Start(), "");
    // The served version entry names setup.deb as the download, which is resolved against the
    // update host.
    server.Serve("version.ini", "[Vaultmoor64]\nVersion=65535.1.0.0\nDownload=setup.deb\n");
    app_.settings.SetUpdateHost(server.Host());
    Open();
    ModalAnswerer answerer;
    // Each round queues one handler, opens the dialog and waits until it was pressed. The download
    // button opens the download URL, the homepage button opens the host, and the close button
    // opens nothing.
    for (const char* button : {"downloadButton", "homepageButton", "closeButton"}) {
        answerer.Then([button](QWidget* modal) {
            auto* dialog = qobject_cast<CUpdateCheckDlg*>(modal);
            if (dialog != nullptr)
                test::Press(dialog, button);
            return dialog != nullptr;
        });
        Trigger("checkUpdatesAction");
        ASSERT_TRUE(QTest::qWaitFor([&answerer] { return answerer.Done(); }));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(opened_, (std::vector<std::string>{"http://" + server.Host() + "/setup.deb",
                                                 "http://" + server.Host()}));
}

TEST_F(VaultmoorDlgTest, AutomaticUpdateCheckIsDueOncePerIntervalAndStaysUnseen) {
    test::HttpTestServer server;
    ASSERT_EQ(server.Start(), "");
    server.Serve("version.ini", "[Vaultmoor64]\nVersion=0.0.0.1\n");
    app_.settings.SetUpdateHost(server.Host());
    app_.settings.SetAutoCheck(true);
    // An interval of 0 with automatic checks on makes a check due at start.
    app_.settings.SetAutoCheckInterval(0);
    Open();
    // Posted by the start, and the settings say it was done today.
    ASSERT_TRUE(QTest::qWaitFor([&server] { return !server.Requests().empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const CDateTime now = CDateTime::Now();
    EXPECT_EQ(SettingsOnDisk().LastAutoCheck(), CDateTime::FromDayNumber(now.DayNumber()));
    // A command-line run does not check.
    window_.reset();
    app_.settings.SetLastAutoCheck(CDateTime());
    Open({BackupJob(1), "-b", "-x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Quit(); }, 20000));
    // A "-b -x" command-line run leaves the cleared date untouched, so it made no check.
    EXPECT_EQ(app_.settings.LastAutoCheck(), CDateTime());
}

TEST_F(VaultmoorDlgTest, DrivesArrivingAndLeavingAreHandedOn) {
    Open();
    // Emitting the watcher's own signals stands in for a real mount; each is forwarded once
    // through the window's signals with the same volume.
    auto* watcher = window_->findChild<CMountWatcher*>();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy arrived(window_.get(), &CVaultmoorDlg::DriveArrived);
    QSignalSpy removed(window_.get(), &CVaultmoorDlg::DriveRemoved);
    const MountedVolume stick{"/media/u/STICK/", "/dev/sdb1", "vfat", DriveType::kRemovable};
    emit watcher->DriveArrived(stick);
    emit watcher->DriveRemoved(stick);
    ASSERT_EQ(arrived.count(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(arrived.at(0).at(0).value<MountedVolume>().mountPoint, "/media/u/STICK/");
}

TEST_F(VaultmoorDlgTest, DrivesArriveInTheFolderTree) {
    Open();
    auto* watcher = window_->findChild<CMountWatcher*>();
    auto* tree = window_->findChild<CFolderTreeCtrl*>(QStringLiteral("folderTree"));
    ASSERT_NE(tree, nullptr);
    // A drive counts as shown when a top-level item's path equals its mount point, trailing
    // separator included.
    const auto shown = [tree](const std::string& mountPoint) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->PathOf(tree->topLevelItem(i)) == mountPoint)
                return true;
        return false;
    };
    const MountedVolume stick{"/media/u/STICK/", "/dev/sdb1", "vfat", DriveType::kRemovable};
    emit watcher->DriveArrived(stick);
    EXPECT_TRUE(shown(stick.mountPoint));
    emit watcher->DriveRemoved(stick);
    EXPECT_FALSE(shown(stick.mountPoint));
}

TEST_F(VaultmoorDlgTest, TicksInTheFolderTreeAreEditsOfTheJob) {
    const std::string source = temp_.MakeDir("source");
    const std::string extra = temp_.MakeDir("extra");
    const std::string path =
        WriteJob(temp_.PathOf("jobs/daily.vmj"), "daily", {source}, temp_.MakeDir("target"));
    Open({path});
    auto* tree = window_->findChild<CFolderTreeCtrl*>(QStringLiteral("folderTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->Lists().IsSelected(source));
    QTreeWidgetItem* item = tree->RevealPath(extra);
    ASSERT_NE(item, nullptr);
    // Ticking a folder in the tree adds it to the job's includes and marks the job changed.
    item->setCheckState(0, Qt::Checked);

    // Closing asks to save the tick.
    answers_ = {QMessageBox::Yes};
    window_->close();
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kSaveChangesQuestion));
    CBackupJob onDisk;
    ASSERT_TRUE(onDisk.Load(path));
    EXPECT_TRUE(onDisk.directories.IsSelected(extra));
    EXPECT_TRUE(onDisk.directories.IsSelected(source));
}

// Renders the window for a look at its layout when VM_UI_SNAPSHOTS names a
// directory.
TEST_F(VaultmoorDlgTest, Snapshot) {
    // Skipped unless the variable is set. The two jobs are appended to app_.settings before Open,
    // so the File menu shows them with full paths.
    const char* dir = std::getenv("VM_UI_SNAPSHOTS");
    if (dir == nullptr)
        GTEST_SKIP() << "VM_UI_SNAPSHOTS not set";
    app_.settings.SetShowFullPath(true);
    for (const char* name : {"daily", "weekly"}) {
        const std::string path = WriteJob(temp_.PathOf(std::string("jobs/") + name + ".vmj"), name);
        app_.settings.RecentJobs().Append(path);
    }
    const std::string path =
        WriteJob(temp_.PathOf("jobs/documents.vmj"), "Documents and photos to the USB drive");
    Open({path});
    window_->resize(800, 600);
    window_->show();
    window_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/gui-main.png"));
    auto* file = window_->findChild<QMenu*>(QStringLiteral("fileMenu"));
    // The menu is popped up only to grab it and is hidden again afterwards.
    file->popup(QPoint(0, 0));
    file->grab().save(QString::fromUtf8(dir) + QStringLiteral("/gui-main-file-menu.png"));
    file->hide();
}

}  // namespace
}  // namespace vm
