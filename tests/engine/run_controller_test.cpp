/*
 * Tests for RunController, which runs a job's phases on a worker thread and reports to a
 * RunListener. FakePhases replaces the real phases: it records each call by name, puts a little
 * into the run's lists and statistics, and can hold the worker at one named call so a test can
 * stop, pause or cancel at a known point. RecordingRunListener collects the reports and lets tests
 * wait for a confirmation before answering it. Parameterised suites fix the order of statuses and
 * calls per operation and the effect of each confirmation answer.
 */
#include "engine/run_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/string_table.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "job/backup_job.h"
#include "recording_run_listener.h"

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::RecordingRunListener;
using Event = RecordingRunListener::Event;
using Kind = RecordingRunListener::Kind;
using Calls = std::vector<std::string>;

// One limit for every wait, so a hung worker fails the test instead of blocking it.
constexpr auto kRunTimeout = 20s;

Event Status(TextId id) {
    return RecordingRunListener::StatusEvent(id);
}
Event Progress(int percentage) {
    return RecordingRunListener::ProgressEvent(percentage);
}
// The last non-statistics event of a run that ends without error.
const Event kFinished = RecordingRunListener::FinishedEvent(kResultNoError);

// The fake phases need only path and size of an entry.
ENTRY Entry(const std::string& path, std::int64_t size = 0) {
    ENTRY entry;
    entry.Path = path;
    entry.Size = size;
    return entry;
}

// Status values in arrival order, widened to match the numeric id lists of ConfirmCase.
std::vector<std::intptr_t> StatusIds(const std::vector<Event>& events) {
    std::vector<std::intptr_t> ids;
    for (const Event& e : events) {
        if (e.kind == Kind::kStatus)
            ids.push_back(e.value);
    }
    return ids;
}

// What the log writer saw of the run.
struct LoggedRun {
    // Stays -1 while WriteLog has not been called.
    int resultCode = -1;
    RunOperation operation = RunOperation::kNone;
    RunStatistics statistics;
};

// Phases that record their calls, fill the lists a little and can hold the
// worker at one named call until the test lets it go on.
class FakePhases : public RunPhases {
public:
    // The code ResolveTarget returns; anything but kResultNoError makes the run skip its phases.
    int targetResult = kResultNoError;
    // Puts one file into the access error list during the source scan.
    bool accessError = false;
    // With both fill flags false the check and target scan leave their lists empty, which decides
    // whether a confirmation is asked.
    bool fillCopyList = true;
    bool fillDeleteList = true;
    std::string holdAt;  // a call name, e.g. "scanSources" or "action:pre"

    Calls CallList() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // True once the named call has been recorded, false after kRunTimeout.
    bool WaitForCall(const std::string& name) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kRunTimeout, [&] {
            return std::find(calls_.begin(), calls_.end(), name) != calls_.end();
        });
    }
    // released_ never goes back to false, so after one Release no later call is held.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    LoggedRun Logged() const {
        std::lock_guard lock(mutex_);
        return logged_;
    }

    void ExecuteAction(RunState&, const CAction& action) override { Call("action:" + action.name); }
    int ResolveTarget(RunState&) override {
        Call("resolve");
        return targetResult;
    }
    void ScanSources(RunState& run) override {
        Call("scanSources");
        if (accessError)
            run.accessErrorList.InsertOrReplace(Entry("/source/locked.txt"));
        run.backupSet.InsertOrReplace(Entry("/source/a.txt", 10));
        // A stop requested while the worker is held in this call leaves the totals unset.
        if (!run.IsStopped()) {
            run.UpdateStatistics([](RunStatistics& s) {
                s.totalFiles = 1;
                s.totalBytes = 10;
                s.sourceScanComplete = true;
            });
        }
    }
    void CheckFiles(RunState& run) override {
        Call("check");
        if (fillCopyList) {
            run.copyList.InsertOrReplace(Entry("/source/a.txt", 10));
            run.UpdateStatistics([](RunStatistics& s) {
                s.filesToCopy = 1;
                s.bytesToCopy = 10;
            });
        }
        // The check is marked complete even with an empty copy list; the confirmation cases expect
        // the controller to clear this flag again when the backup is skipped.
        run.UpdateStatistics([](RunStatistics& s) { s.checkComplete = true; });
    }
    void CopyFiles(RunState&) override { Call("copy"); }
    void ScanTarget(RunState& run) override {
        Call("scanTarget");
        if (fillDeleteList) {
            run.deleteList.InsertOrReplace(Entry("/target/old.txt", 5));
            run.UpdateStatistics([](RunStatistics& s) {
                s.filesToDelete = 1;
                s.bytesToDelete = 5;
            });
        }
    }
    void DeleteFiles(RunState&) override { Call("delete"); }
    void SetFolderMetadata(RunState&) override { Call("folders"); }
    void WriteLog(RunState& run) override {
        Call("writeLog");
        std::lock_guard lock(mutex_);
        // Copied under the lock because the test reads it from its own thread.
        logged_ = {run.resultCode, run.runOperation, run.Statistics()};
    }
    void DestroyPackers(RunState&) override { Call("destroyPackers"); }

private:
    // The call is recorded and waiters woken before any hold, so WaitForCall sees a held call; the
    // wait gives up the mutex while blocked, so the test thread can read calls and call Release.
    void Call(const std::string& name) {
        std::unique_lock lock(mutex_);
        calls_.push_back(name);
        changed_.notify_all();
        if (name == holdAt)
            changed_.wait(lock, [&] { return released_; });
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Calls calls_;
    bool released_ = false;
    LoggedRun logged_;
};

// Pre actions carry no condition; each post action's condition is pushed with its guid, keeping
// the two post lists index-aligned.
void AddAction(CBackupJob& job, const std::string& name, bool post,
               CActionCondition condition = {}) {
    CAction action("{" + name + "}");
    action.name = name;
    job.actions.AddOrReplace(action);
    if (post) {
        job.postBackupActions.Add(action.guid);
        job.postBackupConditions.push_back(condition);
    } else {
        job.preBackupActions.Add(action.guid);
    }
}

class RunControllerTest : public ::testing::Test {
protected:
    RunControllerTest() {
        // Every fixture job starts with one pre and one post action, seen in call lists as
        // "action:pre" and "action:post".
        AddAction(job, "pre", false);
        AddAction(job, "post", true);
    }

    void Start(RunOperation operation, RunOptions options = RunOptions::kNone) {
        // Start refuses a second run while one is going, which fails the test here.
        ASSERT_TRUE(controller.Start(job, operation, options));
    }
    // The result is read even when the wait timed out, after the timeout has been reported.
    int Finish() {
        EXPECT_TRUE(controller.WaitForWorker(kRunTimeout));
        return controller.WorkerResult();
    }

    CBackupJob job;
    RecordingRunListener listener;
    FakePhases phases;
    RunController controller{listener, phases};  // last: ends before the others
};

// messages are the listener events without statistics refreshes, calls the phase names in order.
struct SequenceCase {
    const char* name;
    RunOperation operation;
    bool compressed;
    std::vector<Event> messages;
    Calls calls;
};

class RunSequenceTest : public RunControllerTest,
                        public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(RunSequenceTest, PostsStatusesAndCallsPhasesInOrder) {
    const SequenceCase& c = GetParam();
    job.compressionEnable = c.compressed;
    Start(c.operation);
    EXPECT_EQ(Finish(), kResultNoError);
    EXPECT_EQ(listener.EventsWithoutStatistics(), c.messages);
    EXPECT_EQ(phases.CallList(), c.calls);
    EXPECT_EQ(controller.State().runOperation, c.operation);

    // Shutdown must add exactly one Ended, as the very last event after the single Finished.
    controller.Shutdown();
    const std::vector<Event> all = listener.Events();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().kind, Kind::kEnded);
    EXPECT_EQ(listener.Count(Kind::kEnded), 1);
    EXPECT_EQ(listener.Count(Kind::kFinished), 1);
    EXPECT_GE(listener.Count(Kind::kStatistics), 2);  // after the backup and the cleanup step
}

// Backup never scans the target or deletes, cleanup never checks or copies, cleaning up is framed
// by progress 0 and 100, and only the compressed job destroys its packers, after the log and
// before the post action.
INSTANTIATE_TEST_SUITE_P(
    Operations, RunSequenceTest,
    ::testing::Values(
        SequenceCase{
            "Backup",
            RunOperation::kBackup,
            false,
            {Progress(0), Status(TextId::kStatusScanningSources), Status(TextId::kStatusChecking),
             Status(TextId::kStatusCopying), Status(TextId::kStatusSettingFolderTimes),
             Status(TextId::kStatusWritingLog), Status(TextId::kStatusBackupFinished), kFinished},
            {"action:pre", "resolve", "scanSources", "check", "copy", "folders", "writeLog",
             "action:post"}},
        SequenceCase{
            "Cleanup",
            RunOperation::kCleanup,
            false,
            {Progress(0), Status(TextId::kStatusScanningSources),
             Status(TextId::kStatusScanningTarget), Progress(0), Status(TextId::kStatusCleaningUp),
             Progress(100), Status(TextId::kStatusSettingFolderTimes),
             Status(TextId::kStatusWritingLog), Status(TextId::kStatusCleanupFinished), kFinished},
            {"action:pre", "resolve", "scanSources", "scanTarget", "delete", "folders", "writeLog",
             "action:post"}},
        SequenceCase{
            "BothCompressed",
            RunOperation::kBackupAndCleanup,
            true,
            {Progress(0), Status(TextId::kStatusScanningSources), Status(TextId::kStatusChecking),
             Status(TextId::kStatusCopying), Status(TextId::kStatusScanningTarget), Progress(0),
             Status(TextId::kStatusCleaningUp), Progress(100),
             Status(TextId::kStatusSettingFolderTimes), Status(TextId::kStatusWritingLog),
             Status(TextId::kStatusBothFinished), kFinished},
            {"action:pre", "resolve", "scanSources", "check", "copy", "scanTarget", "delete",
             "folders", "writeLog", "destroyPackers", "action:post"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RunControllerTest, TargetFailureWritesLogAndRunsAcceptingPostActions) {
    // kResultTargetNotSpecified is code 2 in the table of RunResultTest, inside "2-5", so
    // onTargetCodes runs; onSuccess does not, while "post" with its default condition does.
    AddAction(job, "onTargetCodes", true, {kConditionExitCodes, "2-5"});
    AddAction(job, "onSuccess", true, {kConditionSuccess, ""});
    phases.targetResult = kResultTargetNotSpecified;
    Start(RunOperation::kBackupAndCleanup);

    EXPECT_EQ(Finish(), kResultTargetNotSpecified);
    EXPECT_EQ(controller.State().resultCode, kResultTargetNotSpecified);
    // After the failed resolve no phase status is posted, only the interrupted one before
    // Finished.
    EXPECT_EQ(listener.EventsWithoutStatistics(),
              (std::vector<Event>{Progress(0), Status(TextId::kStatusInterrupted),
                                  RecordingRunListener::FinishedEvent(kResultTargetNotSpecified)}));
    EXPECT_EQ(phases.CallList(),
              (Calls{"action:pre", "resolve", "writeLog", "action:post", "action:onTargetCodes"}));
    EXPECT_EQ(phases.Logged().resultCode, kResultTargetNotSpecified);
}

TEST_F(RunControllerTest, AccessErrorsGiveCodeOneAndFailureActionsRun) {
    // A fresh job drops the fixture's pre and post actions, leaving only the two conditional ones.
    job = CBackupJob();
    AddAction(job, "onFailure", true, {kConditionFailure, ""});
    AddAction(job, "onSuccess", true, {kConditionSuccess, ""});
    phases.accessError = true;
    Start(RunOperation::kBackup);

    // One access error is enough to end the run with kResultErrors, which the log sees as well.
    EXPECT_EQ(Finish(), kResultErrors);
    EXPECT_EQ(phases.Logged().resultCode, kResultErrors);
    const Calls calls = phases.CallList();
    EXPECT_EQ(calls.back(), "action:onFailure");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "action:onSuccess"), 0);
}

TEST_F(RunControllerTest, MissingActionsAndConditionsAreTolerated) {
    job = CBackupJob();
    // Guids naming no action are passed over at both ends without failing the run.
    job.preBackupActions.Add("{no-such-action}");
    job.postBackupActions.Add("{no-such-action}");
    CAction action("{unconditioned}");
    action.name = "unconditioned";
    job.actions.AddOrReplace(action);
    job.postBackupActions.Add(action.guid);  // no condition stored: runs always
    Start(RunOperation::kBackup);

    EXPECT_EQ(Finish(), kResultNoError);
    EXPECT_EQ(phases.CallList().back(), "action:unconditioned");
}

// One run with confirmations: which are asked, how each is answered, and what the phases,
// statuses, result and cleared counters must then be.
struct ConfirmCase {
    const char* name;
    RunOperation operation;
    bool confirmBackup;
    bool confirmCleanup;
    bool always;       // the "always" box of the confirmations asked
    bool filledLists;  // the check and target scan find something
    std::vector<RunOperation> asked;
    std::vector<std::int32_t> answers;  // one per question
    Calls calls;                        // between "scanSources" and "writeLog"
    std::vector<std::intptr_t> statuses;
    int result;
    RunOperation operationAfter;
    bool copyCountersCleared;
    bool deleteCountersCleared;
};

class RunConfirmationTest : public RunControllerTest,
                            public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(RunConfirmationTest, AnswersDecideThePhases) {
    const ConfirmCase& c = GetParam();
    job.backupConfirmation.confirm = c.confirmBackup;
    job.backupConfirmation.confirmAlways = c.always;
    job.cleanupConfirmation.confirm = c.confirmCleanup;
    job.cleanupConfirmation.confirmAlways = c.always;
    phases.fillCopyList = c.filledLists;
    phases.fillDeleteList = c.filledLists;
    Start(c.operation);

    // Each answer is given only after its question has arrived and the controller reports it is
    // waiting, in the order of `asked`.
    for (size_t i = 0; i < c.asked.size(); ++i) {
        ASSERT_TRUE(listener.WaitFor(RecordingRunListener::ConfirmationEvent(c.asked[i])));
        EXPECT_TRUE(controller.State().IsWaiting());
        controller.SetConfirmationAnswer(c.answers[i]);
    }
    EXPECT_EQ(Finish(), c.result);

    EXPECT_EQ(listener.Count(Kind::kConfirmation), static_cast<int>(c.asked.size()));
    // Every run starts with the pre action, resolve and the source scan and always writes the log;
    // the post action is left out only for an aborted run.
    Calls expected{"action:pre", "resolve", "scanSources"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    expected.push_back("writeLog");
    if (c.result != kResultAborted)
        expected.push_back("action:post");
    EXPECT_EQ(phases.CallList(), expected);
    EXPECT_EQ(StatusIds(listener.Events()), c.statuses);
    // The operation left in the state shows what was kept: skipping the backup leaves kCleanup,
    // cancelling at the backup kNone, and cancelling at the cleanup kBackup, since the backup had
    // already run.
    EXPECT_EQ(controller.State().runOperation, c.operationAfter);

    const LoggedRun logged = phases.Logged();
    EXPECT_EQ(logged.resultCode, c.result);
    // A skipped or cancelled step has its counters and complete flag cleared before the log is
    // written.
    if (c.copyCountersCleared) {
        EXPECT_EQ(logged.statistics.filesToCopy, 0);
        EXPECT_EQ(logged.statistics.bytesToCopy, 0);
        EXPECT_FALSE(logged.statistics.checkComplete);
    }
    if (c.deleteCountersCleared) {
        EXPECT_EQ(logged.statistics.filesToDelete, 0);
        EXPECT_EQ(logged.statistics.bytesToDelete, 0);
        EXPECT_FALSE(logged.statistics.cleanupScanComplete);
    }
    // No answer may leave the run paused.
    EXPECT_FALSE(controller.State().IsPaused());
}

constexpr RunOperation kBoth = RunOperation::kBackupAndCleanup;

// With empty lists no question is asked unless confirmAlways is set, and then both are asked
// although nothing would be copied or deleted.
INSTANTIATE_TEST_SUITE_P(
    Answers, RunConfirmationTest,
    ::testing::Values(ConfirmCase{"ContinueBackup",
                                  RunOperation::kBackup,
                                  true,
                                  false,
                                  false,
                                  true,
                                  {RunOperation::kBackup},
                                  {kAnswerContinue},
                                  {"check", "copy", "folders"},
                                  {220, 222, 223, 225, 226, 238},
                                  kResultNoError,
                                  RunOperation::kBackup,
                                  false,
                                  false},
                      ConfirmCase{"SkipBackupStillCleansUp",
                                  kBoth,
                                  true,
                                  false,
                                  false,
                                  true,
                                  {RunOperation::kBackup},
                                  {kAnswerSkip},
                                  {"check", "scanTarget", "delete", "folders"},
                                  {220, 222, 221, 224, 225, 226, 239},
                                  kResultNoError,
                                  RunOperation::kCleanup,
                                  true,
                                  false},
                      ConfirmCase{"CancelAllAtBackup",
                                  kBoth,
                                  true,
                                  true,
                                  false,
                                  true,
                                  {RunOperation::kBackup},
                                  {kAnswerCancelAll},
                                  {"check"},
                                  {220, 222, 226, 235},
                                  kResultAborted,
                                  RunOperation::kNone,
                                  true,
                                  false},
                      ConfirmCase{"SkipCleanup",
                                  kBoth,
                                  true,
                                  true,
                                  false,
                                  true,
                                  {RunOperation::kBackup, RunOperation::kCleanup},
                                  {kAnswerContinue, kAnswerSkip},
                                  {"check", "copy", "scanTarget", "folders"},
                                  {220, 222, 223, 221, 225, 226, 238},
                                  kResultNoError,
                                  RunOperation::kBackup,
                                  false,
                                  true},
                      ConfirmCase{"CancelAllAtCleanup",
                                  kBoth,
                                  false,
                                  true,
                                  false,
                                  true,
                                  {RunOperation::kCleanup},
                                  {kAnswerCancelAll},
                                  {"check", "copy", "scanTarget"},
                                  {220, 222, 223, 221, 226, 235},
                                  kResultAborted,
                                  RunOperation::kBackup,
                                  false,
                                  true},
                      ConfirmCase{"EmptyListsAreNotConfirmed",
                                  kBoth,
                                  true,
                                  true,
                                  false,
                                  false,
                                  {},
                                  {},
                                  {"check", "copy", "scanTarget", "delete", "folders"},
                                  {220, 222, 223, 221, 224, 225, 226, 240},
                                  kResultNoError,
                                  kBoth,
                                  false,
                                  false},
                      ConfirmCase{"AlwaysConfirmsEmptyLists",
                                  kBoth,
                                  true,
                                  true,
                                  true,
                                  false,
                                  {RunOperation::kBackup, RunOperation::kCleanup},
                                  {kAnswerContinue, kAnswerContinue},
                                  {"check", "copy", "scanTarget", "delete", "folders"},
                                  {220, 222, 223, 221, 224, 225, 226, 240},
                                  kResultNoError,
                                  kBoth,
                                  false,
                                  false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RunControllerTest, StopDuringAPhaseAbortsButWritesTheLog) {
    phases.holdAt = "scanSources";
    Start(RunOperation::kBackupAndCleanup);
    ASSERT_TRUE(phases.WaitForCall("scanSources"));
    // The stop is requested while the worker is held inside the source scan; after release no
    // further phase runs, the log is still written and post actions are skipped.
    controller.RequestStop();
    phases.Release();

    EXPECT_EQ(Finish(), kResultAborted);
    EXPECT_EQ(phases.CallList(), (Calls{"action:pre", "resolve", "scanSources", "writeLog"}));
    EXPECT_EQ(StatusIds(listener.Events()), (std::vector<std::intptr_t>{220, 226, 235}));
    EXPECT_EQ(phases.Logged().resultCode, kResultAborted);
    EXPECT_EQ(listener.EventsWithoutStatistics().back(),
              RecordingRunListener::FinishedEvent(kResultAborted));
}

TEST_F(RunControllerTest, StopEndsAWaitingConfirmation) {
    job.backupConfirmation.confirm = true;
    Start(RunOperation::kBackupAndCleanup);
    ASSERT_TRUE(listener.WaitFor(RecordingRunListener::ConfirmationEvent(RunOperation::kBackup)));
    // Shutdown while the worker waits for an answer must end the wait itself; no answer is ever
    // given.
    controller.Shutdown();  // the window closes while the list is shown

    EXPECT_EQ(controller.WorkerResult(), kResultAborted);
    EXPECT_EQ(phases.CallList(),
              (Calls{"action:pre", "resolve", "scanSources", "check", "writeLog"}));
    EXPECT_FALSE(controller.State().IsWaiting());
    const std::vector<Event> all = listener.Events();
    EXPECT_EQ(all.back().kind, Kind::kEnded);
    EXPECT_EQ(listener.Count(Kind::kFinished), 1);
}

TEST_F(RunControllerTest, PauseHoldsTheWorkerBetweenActions) {
    AddAction(job, "secondPre", false);
    phases.holdAt = "action:pre";
    Start(RunOperation::kBackup);
    ASSERT_TRUE(phases.WaitForCall("action:pre"));
    // TogglePause returns the new state: true here, false when toggled back below.
    EXPECT_TRUE(controller.TogglePause());
    phases.Release();

    // Half a second without "action:secondPre" shows the worker held at the pause between the two
    // actions, still alive.
    std::this_thread::sleep_for(500ms);
    const Calls held = phases.CallList();
    EXPECT_EQ(std::count(held.begin(), held.end(), "action:secondPre"), 0);
    EXPECT_TRUE(controller.IsWorkerRunning());

    EXPECT_FALSE(controller.TogglePause());
    EXPECT_TRUE(phases.WaitForCall("action:secondPre"));
    EXPECT_EQ(Finish(), kResultNoError);
}

TEST_F(RunControllerTest, CancelAsksWhilePausedAndNoRestoresThePauseState) {
    // The worker is held inside resolve so the run stays active through the cancel attempts.
    phases.holdAt = "resolve";
    Start(RunOperation::kBackup);
    ASSERT_TRUE(phases.WaitForCall("resolve"));

    for (const bool pausedBefore : {false, true}) {
        controller.SetPaused(pausedBefore);
        bool pausedWhileAsking = false;
        // The callback stands for asking the user: while it runs the run is paused whatever it was
        // before, and returning false restores the earlier pause state without stopping.
        EXPECT_FALSE(controller.Cancel([&] {
            pausedWhileAsking = controller.IsPaused();
            return false;
        }));
        EXPECT_TRUE(pausedWhileAsking);
        EXPECT_EQ(controller.IsPaused(), pausedBefore);
        EXPECT_FALSE(controller.State().IsStopped());
    }

    // Accepting stops the run and lifts the pause so the worker can reach its end.
    EXPECT_TRUE(controller.Cancel([] { return true; }));
    EXPECT_TRUE(controller.State().IsStopped());
    EXPECT_FALSE(controller.IsPaused());
    phases.Release();
    EXPECT_EQ(Finish(), kResultAborted);

    bool asked = false;
    // Once the worker has finished, Cancel returns true without calling the callback.
    EXPECT_TRUE(controller.Cancel([&] { return asked = true; }));
    EXPECT_FALSE(asked);
}

TEST_F(RunControllerTest, ElapsedTimeStandsStillWhilePaused) {
    phases.holdAt = "scanSources";
    const auto begin = std::chrono::steady_clock::now();
    Start(RunOperation::kBackup);
    ASSERT_TRUE(phases.WaitForCall("scanSources"));
    std::this_thread::sleep_for(300ms);

    controller.SetPaused(true);
    std::this_thread::sleep_for(600ms);  // the clock finishes its current step
    // Read only after the clock has settled into the pause.
    const std::int64_t atPause = controller.State().Statistics().elapsedMs;
    std::this_thread::sleep_for(1000ms);
    // A full second spent paused adds nothing to the elapsed time.
    EXPECT_EQ(controller.State().Statistics().elapsedMs, atPause);

    controller.SetPaused(false);
    std::this_thread::sleep_for(500ms);
    phases.Release();
    EXPECT_EQ(Finish(), kResultNoError);
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - begin)
                          .count();
    const std::int64_t elapsed = controller.State().Statistics().elapsedMs;
    EXPECT_GT(elapsed, atPause);
    // At least the second of the pause was left out.
    EXPECT_LE(elapsed, wall - 1000);
}

TEST_F(RunControllerTest, ElapsedTimeLeavesOutTheConfirmationWait) {
    job.backupConfirmation.confirm = true;
    const auto begin = std::chrono::steady_clock::now();
    Start(RunOperation::kBackup);
    ASSERT_TRUE(listener.WaitFor(RecordingRunListener::ConfirmationEvent(RunOperation::kBackup)));
    // The 1500 ms spent waiting for the answer must stay out of the elapsed time, checked below
    // with a margin of 1000 ms.
    std::this_thread::sleep_for(1500ms);
    controller.SetConfirmationAnswer(kAnswerContinue);
    EXPECT_EQ(Finish(), kResultNoError);
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - begin)
                          .count();
    EXPECT_LE(controller.State().Statistics().elapsedMs, wall - 1000);
}

TEST_F(RunControllerTest, StartsOnlyOnceAndResetsTheState) {
    // A result code left over before Start must not survive into the new run.
    controller.State().resultCode = 55;
    Start(RunOperation::kBackup);
    // A second Start while the worker is running is refused.
    EXPECT_FALSE(controller.Start(job, RunOperation::kBackup, RunOptions::kNone));
    EXPECT_EQ(Finish(), kResultNoError);
    const RunStatistics s = controller.State().Statistics();
    EXPECT_EQ(s.totalFiles, 1);
    // Both stay at -1 after the reset; no fake phase sets them.
    EXPECT_EQ(s.copyStart, -1);
    EXPECT_EQ(s.copyEnd, -1);
    EXPECT_TRUE(controller.State().IsStopped());  // the finished run stops the clock
}

// Codes 0 to 10 and 100 have texts, only codes 2 to 10 also have a message, and 11, 99 and -1 map
// to TextId{} for both, with RunResultText still equal to LoadText of whatever id was found.
TEST(RunResultTest, TextsAndEndMessages) {
    const struct {
        int code;
        TextId textId;
        TextId messageId;
    } cases[] = {
        {0, TextId::kRunResultNoError, TextId{}},
        {1, TextId::kRunResultErrors, TextId{}},
        {2, TextId::kRunResultTargetNotSpecified, TextId::kTargetNotSpecifiedMessage},
        {3, TextId::kRunResultTargetDriveNotFound, TextId::kTargetDriveNotFoundMessage},
        {4, TextId::kRunResultCantCreateTarget, TextId::kCantCreateTargetMessage},
        {5, TextId::kRunResultTargetWriteProtected, TextId::kTargetWriteProtectedMessage},
        {6, TextId::kRunResultTargetAmbiguous, TextId::kTargetAmbiguousMessage},
        {7, TextId::kRunResultPasswordTooLong, TextId::kTargetPasswordTooLongMessage},
        {8, TextId::kRunResultTargetOverlapsSource, TextId::kTargetOverlapsSource},
        {9, TextId::kRunResultTargetNotAllowed, TextId::kTargetNotAllowed},
        {10, TextId::kInvalidPathInJob, TextId::kNoIncludes},
        {100, TextId::kRunResultBackupAborted, TextId{}},
        {11, TextId{}, TextId{}},
        {99, TextId{}, TextId{}},
        {-1, TextId{}, TextId{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(RunResultTextId(c.code), c.textId);
        EXPECT_EQ(RunResultMessageId(c.code), c.messageId);
        EXPECT_EQ(RunResultText(c.code), std::string(LoadText(c.textId)));
    }
    EXPECT_EQ(RunResultText(0), "No error");
    EXPECT_EQ(RunResultText(100), "Backup aborted");
}

}  // namespace
}  // namespace vm
