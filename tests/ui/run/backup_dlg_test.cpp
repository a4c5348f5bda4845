/*
 * Drives CBackupDlg, the run window, through real runs over a ScanTestTree that holds two large
 * files and one tiny one. SetUp points HOME at a temporary directory and builds a job that copies
 * src/ to dst/ and writes its log to logs/. Open creates the window under a ParentRecorder that
 * gets RunProgress and RunEnded through queued connections, and Start then calls StartRun. Hooks
 * answer message boxes and desktop opens, so tests can inspect what would be asked. HoldWorker
 * keeps the worker in a pre-backup script until Release, which leaves time to press buttons
 * mid-run. TearDown stops any window still running.
 */
#include "ui/run/backup_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_listener.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/scan_test_tree.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"
#include "ui/run/confirm_action_dlg.h"
#include "ui/run/qt_run_listener.h"
#include "ui/widgets/desktop_open.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using o = RunOptions;
using op = RunOperation;

// a.txt is one kMiB and b.txt half of one, so together with the one-byte c.txt the figures read "3
// (1.5 MiB)".
constexpr int kMiB = 1048576;
constexpr int kRunTimeoutMs = 20000;

// The main window as the run window sees it: it records the run events it
// receives.
class ParentRecorder : public QWidget {
public:
    enum Event { kProgress, kEnded };

    // Connected as the main window connects to its run window.
    void Follow(const CBackupDlg* dlg) {
        // Queued connections mean events arrive only when an event loop or sendPostedEvents
        // delivers them, so counts are read after waiting or flushing.
        connect(
            dlg, &CBackupDlg::RunProgress, this,
            [this](int /*resultCode*/, int percent) {
                events.push_back(kProgress);
                progress.push_back(percent);
            },
            Qt::QueuedConnection);
        connect(
            dlg, &CBackupDlg::RunEnded, this, [this] { events.push_back(kEnded); },
            Qt::QueuedConnection);
    }
    int Count(Event kind) const {
        return static_cast<int>(std::count(events.begin(), events.end(), kind));
    }
    std::vector<Event> events;
    // Holds one value per kProgress event, in the order the events arrived.
    std::vector<std::intptr_t> progress;  // the percentages of kProgress
};

// A message box answered by the test: what was asked, in order.
struct AskedBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

// A backup job over a fresh tree: "src/" goes to "dst/", the log to "logs/".
// Settings and the user's directories live in a temporary home.
class BackupDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are saved, or nullopt when unset, so that TearDown can restore or unset
        // each one. Both variables point to the same temporary home.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::setenv(name, home_.Path().c_str(), 1);
        }
        settings_.Load(home_.PathOf("settings.ini"), ScreenSize{1920, 1080});
        ASSERT_TRUE(tree_.Ok());
        tree_.File("src/a.txt", std::string(kMiB, 'a'));
        tree_.File("src/b.txt", std::string(kMiB / 2, 'b'));
        tree_.File("src/sub/c.txt", "c");
        job_.jobPath = tree_.Root() + "Nightly.vmj";
        job_.directories.AddInclude(tree_.Dir("src"));
        job_.targetFixedPath = tree_.Root() + "dst/";
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = tree_.Dir("logs");
        // The hook answers with answer_, so a test sets the answer before the click that triggers
        // the question. It defaults to Ok.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            asked_.push_back({request.caption, request.text, request.icon});
            return answer_;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetDesktopOpenHook({});
        // A window left running ends as it would when the program closes.
        if (dlg_ && !Ended()) {
            dlg_->StopAndClose();
            EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
        }
        dlg_.reset();
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

    void Open(RunOperation operation = op::kBackup, RunOptions options = o::kNone) {
        // The job is passed when the window is built, so changes to job_ such as HoldWorker must
        // come before Open.
        dlg_ = std::make_unique<CBackupDlg>(job_, operation, options, settings_,
                                            WindowRect{100, 100, 600, 400}, &parent_);
        parent_.Follow(dlg_.get());
        dlg_->show();
        // Waiting until the window is exposed makes geometry and visibility checks see a mapped
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg_.get()));
    }
    void Start(RunOperation operation = op::kBackup, RunOptions options = o::kNone) {
        Open(operation, options);
        dlg_->StartRun();
    }

    template <class T = QLabel>
    T* Child(const char* name) const {
        return test::Find<T>(*dlg_, name);
    }
    QString Text(const char* name) const { return Child<QLabel>(name)->text(); }

    bool Finished() const {
        // The cancel button turns into OK once a run has ended and the window stays open.
        return Child<QPushButton>("cancelButton")->text() == UiText(TextId::kOk);
    }
    bool Ended() const { return parent_.Count(ParentRecorder::kEnded) > 0; }
    // Waits for the run's end as the window shows it: the OK button, or the
    // window gone by itself.
    bool WaitForEnd() const {
        return QTest::qWaitFor([&] { return Finished() || Ended(); }, kRunTimeoutMs);
    }
    // After the window has ended: every event still on its way is delivered,
    // so that a second RunEnded would show.
    void FlushEvents() {
        // The window is destroyed first, then posted events are delivered. A RunEnded queued
        // during destruction would therefore reach parent_ and raise the count above one.
        // Afterwards dlg_ is null, so Child and Text must not be called until the next Open.
        dlg_.reset();
        QCoreApplication::sendPostedEvents();
    }

    // Holds the worker in a pre-backup command until Release().
    void HoldWorker() {
        // The script checks every 0.02 s for a file named "go" in the tree root and exits once it
        // appears.
        const std::string script = tree_.File(
            "hold.sh", "#!/bin/sh\nwhile [ ! -e '" + tree_.Root() + "go' ]; do sleep 0.02; done\n");
        // owner_all makes the script executable for the command action.
        fs::permissions(script, fs::perms::owner_all);
        CAction hold;
        hold.name = "hold";
        hold.type = kActionCommand;
        hold.command = script;
        job_.actions.AddOrReplace(hold);
        // Only the action's guid goes into the pre-backup list; the action itself is looked up in
        // job_.actions.
        job_.preBackupActions.Add(hold.guid);
    }
    // Creating "go" ends the script's loop, so the worker goes on with the run.
    void Release() const { tree_.File("go", ""); }

    bool Exists(const std::string& relative) const { return fs::exists(tree_.Root() + relative); }

    void Snapshot(const char* name) const {
        const QString path = QStringLiteral("/tmp/gui-run-%1.png").arg(QLatin1String(name));
        dlg_->grab().save(path);
    }

    TempDir home_{"vm_home_"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    test::ScanTestTree tree_;
    CSettings settings_;
    CBackupJob job_;
    ParentRecorder parent_;
    std::unique_ptr<CBackupDlg> dlg_;
    std::vector<AskedBox> asked_;
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
};

TEST_F(BackupDlgTest, OpensWithCaptionLabelsAndIdleFields) {
    // With both power flags set, the hibernate button is expected to be the one checked.
    Open(op::kBackup, o::kStandby | o::kHibernate);
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Backup Job"));
    EXPECT_EQ(Child<QPushButton>("pauseButton")->text(), QStringLiteral("Pause"));
    EXPECT_EQ(Child<QPushButton>("cancelButton")->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(Child<QPushButton>("viewLogButton")->isEnabled());
    EXPECT_EQ(Text("percentage"), QStringLiteral("0 %"));
    EXPECT_TRUE(Child<QRadioButton>("powerHibernate")->isChecked());
    EXPECT_EQ(Child<QLabel>("currentAction")->palette().color(QPalette::Window),
              dlg_->palette().color(QPalette::Button));
    // Wider, never narrower, and always as high as it opened.
    const QSize opened = dlg_->size();
    EXPECT_EQ(dlg_->minimumSize(), opened);
    EXPECT_EQ(dlg_->maximumHeight(), opened.height());
    dlg_->resize(opened.width() + 200, opened.height() + 100);
    // A request 100 pixels taller is clamped back to the opening height, while the extra width is
    // kept.
    EXPECT_EQ(dlg_->size(), QSize(opened.width() + 200, opened.height()));
    QProgressBar* bar = Child<QProgressBar>("progressBar");
    QLabel* percentage = Child<QLabel>("percentage");
    // A zero wait lets the pending layout pass run before the geometry is read.
    QTest::qWait(0);
    EXPECT_GT(bar->width(), 200);
    EXPECT_GT(percentage->geometry().left(), bar->geometry().right());
    EXPECT_LT(Child<QPushButton>("viewLogButton")->x(), Child<QPushButton>("pauseButton")->x());
    EXPECT_LT(Child<QPushButton>("pauseButton")->x(), Child<QPushButton>("cancelButton")->x());
}

TEST_F(BackupDlgTest, StatusAndProgressMessages) {
    Open();
    // The run's events as the listener emits them.
    auto* run = dlg_->findChild<CRunSignals*>(QStringLiteral("runSignals"));
    ASSERT_NE(run, nullptr);
    const struct {
        bool progress;  // else a status
        int lParam;
        const char* status;
        const char* percentage;
    } steps[] = {
        {false, 220, "Scanning source directories...", "0 %"},
        // A number without a text leaves the status as it was.
        {false, 99999, "Scanning source directories...", "0 %"},
        {true, 42, "Scanning source directories...", "42 %"},
        {false, 223, "Backup files from source to target...", "42 %"},
        {true, 100, "Backup files from source to target...", "100 %"},
    };
    for (const auto& step : steps) {
        if (step.progress)
            emit run->Progress(step.lParam);
        else
            emit run->Status(static_cast<TextId>(step.lParam));
        // The signals reach the window as posted events, so they are delivered before its labels
        // are read.
        QCoreApplication::sendPostedEvents(dlg_.get());
        EXPECT_EQ(Text("currentAction"), QLatin1String(step.status)) << step.lParam;
        EXPECT_EQ(Text("percentage"), QLatin1String(step.percentage)) << step.lParam;
    }
    EXPECT_EQ(Child<QProgressBar>("progressBar")->value(), 100);
    QCoreApplication::sendPostedEvents(&parent_);
    // Only the two progress steps reach the parent; status messages are not forwarded.
    EXPECT_EQ(parent_.progress, (std::vector<std::intptr_t>{42, 100}));
    EXPECT_EQ(parent_.Count(ParentRecorder::kProgress), 2);
}

TEST_F(BackupDlgTest, FullBackupShowsTheFiguresAtTheEnd) {
    Start();
    ASSERT_TRUE(WaitForEnd());
    Snapshot("end");
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_EQ(Text("totalFiles"), QStringLiteral("3 (1.5 MiB)"));
    EXPECT_EQ(Text("filesToCopy"), QStringLiteral("3 (1.5 MiB)"));
    EXPECT_EQ(Text("copiedFiles"), QStringLiteral("3 (1.5 MiB)"));
    EXPECT_EQ(Text("percentage"), QStringLiteral("100 %"));
    EXPECT_EQ(Child<QProgressBar>("progressBar")->value(), 100);
    EXPECT_EQ(Text("currentAction"), QStringLiteral("Backup finished! (No error)"));
    // A run that ends without error colors the status label's background pure green.
    EXPECT_EQ(Child<QLabel>("currentAction")->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(Text("elapsedTime"))
                    .hasMatch());
    EXPECT_TRUE(Text("speed").endsWith(QStringLiteral(" MiB/s")));
    EXPECT_TRUE(Child<QPushButton>("viewLogButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("pauseButton")->isEnabled());
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(TempDir::Read(tree_.Root() + "dst/b.txt"), std::string(kMiB / 2, 'b'));
    EXPECT_EQ(dlg_->ResultCode(), kResultNoError);
    // The parent follows the progress with the result code so far.
    QCoreApplication::sendPostedEvents(&parent_);
    ASSERT_FALSE(parent_.progress.empty());
    EXPECT_EQ(parent_.progress.back(), 100);

    // OK only closes the window; the parent learns it once.
    QTest::mouseClick(Child<QPushButton>("cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_TRUE(asked_.empty());
    // Flushing makes sure no second RunEnded is still on its way before the count is compared with
    // one.
    FlushEvents();
    EXPECT_EQ(parent_.Count(ParentRecorder::kEnded), 1);
}

TEST_F(BackupDlgTest, DeleteRowsShowOnlyForACleanupAndTheFinalStatusNamesTheSteps) {
    const struct {
        RunOperation operation;
        bool deleteRows;
        const char* status;
    } cases[] = {
        {op::kBackup, false, "Backup finished! (No error)"},
        {op::kCleanup, true, "Cleanup finished! (No error)"},
        {op::kBackupAndCleanup, true, "Backup and cleanup finished! (No error)"},
    };
    // One window is started per case. Each ends with StopAndClose and a flush, and clearing events
    // makes Ended false again for the next case.
    for (const auto& c : cases) {
        Start(c.operation);
        for (const char* name :
             {"filesToDeleteLabel", "filesToDelete", "deletedFilesLabel", "deletedFiles"})
            EXPECT_EQ(Child<QLabel>(name)->isVisible(), c.deleteRows) << name << Bits(c.operation);
        ASSERT_TRUE(WaitForEnd()) << Bits(c.operation);
        EXPECT_EQ(Text("currentAction"), QLatin1String(c.status));
        if (c.operation == op::kBackupAndCleanup)
            Snapshot("cleanup-end");
        dlg_->StopAndClose();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
        FlushEvents();
        parent_.events.clear();
    }
}

TEST_F(BackupDlgTest, PauseAndCancelAnsweredNoKeepThePauseState) {
    HoldWorker();
    Start();
    QPushButton* pause = Child<QPushButton>("pauseButton");
    QPushButton* cancel = Child<QPushButton>("cancelButton");
    // Every question is answered No, so both the paused and the running state must survive a
    // declined cancel.
    answer_ = QMessageBox::No;
    for (const bool paused : {true, false}) {
        QTest::mouseClick(pause, Qt::LeftButton);
        EXPECT_EQ(pause->text(), paused ? QStringLiteral("Continue") : QStringLiteral("Pause"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0].caption, QStringLiteral("Question"));
        EXPECT_EQ(asked_[0].text, UiText(TextId::kCancelRunQuestion));
        asked_.clear();
        EXPECT_EQ(pause->text(), paused ? QStringLiteral("Continue") : QStringLiteral("Pause"));
        EXPECT_TRUE(dlg_->isVisible());
        EXPECT_TRUE(dlg_->IsWorkerRunning());
    }
    // Escape asks the same question.
    QTest::keyClick(dlg_.get(), Qt::Key_Escape);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_TRUE(dlg_->isVisible());
    // Once released, the held run goes on and finishes with no error, despite the three declined
    // cancels.
    Release();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(dlg_->ResultCode(), kResultNoError);
}

TEST_F(BackupDlgTest, CancelAnsweredYesAbortsAndTheWindowClosesItself) {
    HoldWorker();
    Start();
    // The run is paused before the cancel, so this checks that a confirmed cancel also ends a
    // paused run.
    QTest::mouseClick(Child<QPushButton>("pauseButton"), Qt::LeftButton);
    answer_ = QMessageBox::Yes;
    dlg_->close();  // the close box acts as Cancel
    ASSERT_EQ(asked_.size(), 1u);
    // Released only after the cancel, so the worker leaves the hold aborted and never copies
    // a.txt.
    Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->ResultCode(), kResultAborted);
    EXPECT_EQ(Text("currentAction"), QStringLiteral("Backup process interrupted (Backup aborted)"));
    EXPECT_FALSE(Exists("dst/a.txt"));
    EXPECT_EQ(asked_.size(), 1u);  // no error box for an aborted run
    FlushEvents();
    EXPECT_EQ(parent_.Count(ParentRecorder::kEnded), 1);
}

TEST_F(BackupDlgTest, StopAndCloseEndsTheRunWithoutAsking) {
    HoldWorker();
    Start();
    dlg_->StopAndClose();
    // The worker is still held when StopAndClose is called. The release lets it reach the abort
    // and write its log.
    Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
    EXPECT_TRUE(asked_.empty());
    EXPECT_FALSE(dlg_->IsWorkerRunning());
    EXPECT_EQ(dlg_->ResultCode(), kResultAborted);
    // The log is written before the window is gone.
    EXPECT_FALSE(fs::is_empty(tree_.Root() + "logs"));
    FlushEvents();
    EXPECT_EQ(parent_.Count(ParentRecorder::kEnded), 1);
}

TEST_F(BackupDlgTest, TargetProblemShowsItsMessageUnlessUnattended) {
    // An empty target path makes every run here end with kResultTargetNotSpecified.
    job_.targetFixedPath.clear();
    const struct {
        RunOptions options;
        bool box;
        bool closes;
    } cases[] = {
        {o::kNone, true, false},
        {o::kQuiet, false, false},
        {o::kStandby, false, true},
        {o::kExitWhenDone, true, true},
    };
    for (const auto& c : cases) {
        asked_.clear();
        Start(op::kBackup, c.options);
        // Finished is awaited even in the closing cases, because the OK caption appears before the
        // window closes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Finished(); }, kRunTimeoutMs));
        EXPECT_EQ(dlg_->ResultCode(), kResultTargetNotSpecified);
        EXPECT_EQ(Text("currentAction"),
                  QStringLiteral("Backup process interrupted (Target not specified)"));
        EXPECT_EQ(Child<QLabel>("currentAction")->palette().color(QPalette::Window),
                  QColor(255, 0, 0));
        if (c.box) {
            ASSERT_EQ(asked_.size(), 1u) << Bits(c.options);
            EXPECT_EQ(asked_[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(asked_[0].text, UiText(TextId::kTargetNotSpecifiedMessage));
            EXPECT_EQ(asked_[0].icon, QMessageBox::Critical);
        } else {
            EXPECT_TRUE(asked_.empty()) << Bits(c.options);
        }
        if (c.closes)
            EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs)) << Bits(c.options);
        else
            EXPECT_TRUE(dlg_->isVisible()) << Bits(c.options);
        // StopAndClose is also called on a window that has already closed itself, and RunEnded
        // must still arrive only once.
        dlg_->StopAndClose();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
        FlushEvents();
        EXPECT_EQ(parent_.Count(ParentRecorder::kEnded), 1) << Bits(c.options);
        parent_.events.clear();
    }
}

TEST_F(BackupDlgTest, ExitWhenDoneClosesTheWindowAndTheParentLearnsItOnce) {
    Start(op::kBackup, o::kExitWhenDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->ResultCode(), kResultNoError);
    EXPECT_TRUE(Exists("dst/sub/c.txt"));
    // The window's last rectangle is still recorded when it closes itself.
    EXPECT_GT(dlg_->LastRect().width, 0);
    FlushEvents();
    EXPECT_EQ(parent_.Count(ParentRecorder::kEnded), 1);
    // No progress event may follow the end.
    EXPECT_EQ(parent_.events.back(), ParentRecorder::kEnded);
}

TEST_F(BackupDlgTest, PowerButtonsChangeTheRunsOptions) {
    Open(op::kBackup, o::kExitWhenDone | o::kPowerOff);
    EXPECT_TRUE(Child<QRadioButton>("powerOff")->isChecked());
    const struct {
        const char* button;
        RunOptions options;
    } clicks[] = {
        {"powerOn", o::kExitWhenDone},
        {"powerHibernate", o::kExitWhenDone | o::kHibernate},
        {"powerStandby", o::kExitWhenDone | o::kStandby},
        {"powerOff", o::kExitWhenDone | o::kPowerOff},
    };
    for (const auto& c : clicks) {
        QTest::mouseClick(Child<QRadioButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(dlg_->Options(), c.options) << c.button;
    }
}

// The choice made during the run is the one the run ends with: a power
// state keeps the error box of a failing run away and closes the window.
TEST_F(BackupDlgTest, PowerChoiceDuringTheRunDecidesItsEnd) {
    job_.targetFixedPath.clear();
    HoldWorker();
    const struct {
        RunOptions options;
        const char* button;
        bool unattended;
    } cases[] = {
        {o::kPowerOff, "powerOn", false},
        {o::kNone, "powerStandby", true},
    };
    for (const auto& c : cases) {
        asked_.clear();
        // The "go" file left by the previous case is removed, so the hold script waits again.
        fs::remove(tree_.Root() + "go");
        Start(op::kBackup, c.options);
        QTest::mouseClick(Child<QRadioButton>(c.button), Qt::LeftButton);
        Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Finished(); }, kRunTimeoutMs)) << c.button;
        EXPECT_EQ(asked_.size(), c.unattended ? 0u : 1u) << c.button;
        // A window that closes itself is ending already: its button is off.
        EXPECT_EQ(Child<QPushButton>("cancelButton")->isEnabled(), !c.unattended) << c.button;
        dlg_->StopAndClose();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
        FlushEvents();
        parent_.events.clear();
    }
}

TEST_F(BackupDlgTest, ViewLogOpensTheRunsLogOrSaysItCannot) {
    std::vector<std::string> opened;
    int openResult = 0;
    // The hook's return value stands for the open result: 0 is success, and a nonzero errno such
    // as ENOENT makes the window report that the log cannot be opened.
    SetDesktopOpenHook([&](const std::string& path) {
        opened.push_back(path);
        return openResult;
    });
    Start();
    ASSERT_TRUE(WaitForEnd());
    QPushButton* viewLog = Child<QPushButton>("viewLogButton");
    QTest::mouseClick(viewLog, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).parent_path(), fs::path(tree_.Root() + "logs"));
    EXPECT_TRUE(fs::is_regular_file(opened[0]));
    EXPECT_TRUE(asked_.empty());

    openResult = ENOENT;
    QTest::mouseClick(viewLog, Qt::LeftButton);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(asked_[0].text, UiText(TextId::kCantOpenLog));
}

TEST_F(BackupDlgTest, ViewLogStaysDisabledForAJobWithoutLog) {
    job_.logTarget = CBackupJob::kLogNone;
    Start();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(Child<QPushButton>("viewLogButton")->isEnabled());
}

TEST_F(BackupDlgTest, WorkersMessageBoxShowsWhileTheRunWaits) {
    // The log directory cannot be created below a file.
    job_.logFixedPath = tree_.File("not-a-directory", "x") + "/logs/";
    Start();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(asked_[0].icon, QMessageBox::Critical);
    // Only the first ten characters of kCantSaveLog are compared, so the rest of the shown text
    // may differ.
    EXPECT_TRUE(asked_[0].text.startsWith(UiText(TextId::kCantSaveLog).left(10)))
        << asked_[0].text.toStdString();
}

// Acts on the confirmation list once it is the modal window; gives up with
// `owner`.
void OnConfirmationList(QObject* owner, const std::function<void(CConfirmActionDlg&)>& act) {
    // The timer is owned by `owner`, so it is destroyed with it even if the list never appears.
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<CConfirmActionDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The timer stops before act runs, so the action happens once even if act enters a nested
        // event loop.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start(10);
}

void SetChecked(CConfirmActionDlg& dialog, const QString& path, bool checked) {
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("fileList"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Rows are matched by the full path shown in column 0. A missing path fails the test
        // instead of going unnoticed.
        if (model->index(row, 0).data().toString() == path) {
            model->setData(model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked,
                           Qt::CheckStateRole);
            return;
        }
    }
    ADD_FAILURE() << "not listed: " << path.toStdString();
}

TEST_F(BackupDlgTest, BackupListWithAFileUncheckedCopiesOnlyTheOthers) {
    job_.backupConfirmation.confirm = true;
    job_.backupConfirmation.autoContinue = false;
    bool listed = false;
    OnConfirmationList(&parent_, [&](CConfirmActionDlg& dialog) {
        listed = true;
        Snapshot("mid-run");
        SetChecked(dialog, QString::fromStdString(tree_.Root() + "src/a.txt"), false);
        dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
    });
    Start();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(listed);
    EXPECT_FALSE(Exists("dst/a.txt"));
    EXPECT_TRUE(Exists("dst/b.txt"));
    EXPECT_TRUE(Exists("dst/sub/c.txt"));
    // Without a.txt, the copy holds b.txt at half a MiB plus the one-byte c.txt, which shows as "2
    // (0.5 MiB)".
    EXPECT_EQ(Text("filesToCopy"), QStringLiteral("2 (0.5 MiB)"));
    EXPECT_EQ(Text("copiedFiles"), QStringLiteral("2 (0.5 MiB)"));
    EXPECT_EQ(dlg_->ResultCode(), kResultNoError);
}

TEST_F(BackupDlgTest, CleanupListKeepsTheDirectoryOfAnUncheckedFile) {
    // Copies whose sources are gone, in a directory that is gone as well.
    tree_.File("dst/old/keep.txt", "k");
    tree_.File("dst/old/drop.txt", "d");
    job_.cleanupConfirmation.confirm = true;
    job_.cleanupConfirmation.autoContinue = false;
    OnConfirmationList(&parent_, [&](CConfirmActionDlg& dialog) {
        SetChecked(dialog, QString::fromStdString(tree_.Root() + "dst/old/keep.txt"), false);
        dialog.findChild<QPushButton*>(QStringLiteral("continueButton"))->click();
    });
    Start(op::kBackupAndCleanup);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(dlg_->ResultCode(), kResultNoError);
    EXPECT_FALSE(Exists("dst/old/drop.txt"));
    EXPECT_TRUE(Exists("dst/old/keep.txt"));
    // Only drop.txt, a single byte, is deleted, which rounds to "1 (0.0 MiB)".
    EXPECT_EQ(Text("deletedFiles"), QStringLiteral("1 (0.0 MiB)"));
}

TEST_F(BackupDlgTest, CleanupListRemembersItsRectangle) {
    tree_.File("dst/old/drop.txt", "d");
    job_.cleanupConfirmation.confirm = true;
    job_.cleanupConfirmation.autoContinue = false;
    OnConfirmationList(&parent_, [&](CConfirmActionDlg& dialog) {
        // Skip closes the list without deleting anything. The run keeps the list's last geometry,
        // of which only the size is compared.
        dialog.setGeometry(120, 130, 640, 420);
        dialog.findChild<QPushButton*>(QStringLiteral("skipButton"))->click();
    });
    Start(op::kCleanup);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(Exists("dst/old/drop.txt"));
    const WindowRect rect = dlg_->CleanupConfirmationRect();
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 420);
}

// The main window closes while a confirmation list is open: the list gives
// way, the run ends without asking, and the window ends once.
TEST_F(BackupDlgTest, StopAndCloseWhileTheListIsOpen) {
    job_.backupConfirmation.confirm = true;
    job_.backupConfirmation.autoContinue = false;
    // StopAndClose is called from inside the list, so the list must close and must not remain the
    // modal window.
    OnConfirmationList(&parent_, [&](CConfirmActionDlg&) { dlg_->StopAndClose(); });
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, kRunTimeoutMs));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(dlg_->ResultCode(), kResultAborted);
    EXPECT_FALSE(Exists("dst/a.txt"));
    FlushEvents();
    EXPECT_EQ(parent_.Count(ParentRecorder::kEnded), 1);
}

}  // namespace
}  // namespace vm
