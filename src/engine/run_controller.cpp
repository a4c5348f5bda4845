/*
 * Runs one backup run on two threads. Start copies the job into the shared RunState, resets it,
 * lets the phases prepare and then launches WorkerMain, which walks RunSequence through the
 * phases, and ClockMain, which posts the run time without pauses and confirmation waits. The
 * controlling thread steers the run only through flags in the state (stop, paused, waiting,
 * confirmationAnswer), which both threads poll. The worker's end is recorded under finishedLock_
 * and signalled on finishedSignal_, which WaitForWorker and the clock both wait on. Shutdown joins
 * both threads before posting Ended, so Ended comes after the threads' last posts.
 */
#include "engine/run_controller.h"

#include "engine/run_listener.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "job/backup_job.h"

namespace vm {

namespace {

// How often Confirm and the clock's pause loop look at their flags again, so an answer, a resume
// or a stop is seen within 100 ms.
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// Period of the clock's posts; a stop is noticed within one period, which bounds the clock join in
// Shutdown.
constexpr auto kClockInterval = std::chrono::milliseconds(200);
constexpr auto kWorkerShutdownWait = std::chrono::seconds(30);

}  // namespace

// phases and listener are held by reference and pointer, so both must outlive the controller; the
// destructor still posts Ended to the listener.
RunController::RunController(RunListener& listener, RunPhases& phases) : phases_(phases) {
    state_.listener = &listener;
}

RunController::~RunController() {
    Shutdown();
}

// started_ is never reset, so a second Start returns false even after the first run has ended.
bool RunController::Start(const CBackupJob& job, RunOperation operation, RunOptions options) {
    if (started_)
        return false;
    started_ = true;
    state_.job = job;
    state_.runOperation = operation;
    state_.runOptions = options;
    // Reset leaves job, runOperation and runOptions as just set and clears everything else; all of
    // it, and PrepareRun, happens before either thread exists.
    state_.Reset();
    phases_.PrepareRun(state_);
    worker_ = std::thread(&RunController::WorkerMain, this);
    clock_ = std::thread(&RunController::ClockMain, this);
    return true;
}

bool RunController::IsWorkerRunning() const {
    std::lock_guard lock(finishedLock_);
    return started_ && !workerFinished_;
}

bool RunController::WaitForWorker(std::chrono::milliseconds timeout) {
    std::unique_lock lock(finishedLock_);
    // The predicate also covers a worker that finished before the wait began and any spurious
    // wakeup.
    return finishedSignal_.wait_for(lock, timeout, [this] { return workerFinished_; });
}

int RunController::WorkerResult() const {
    std::lock_guard lock(finishedLock_);
    return workerResult_;
}

void RunController::RequestStop() {
    // Clearing paused lets IsPaused read false while the run winds down; both pause loops also end
    // on stop.
    state_.stop = true;
    state_.paused = false;
}

bool RunController::TogglePause() {
    // Only the controlling thread toggles; the worker and clock just read.
    const bool paused = !state_.paused.load();
    state_.paused = paused;
    return paused;
}

bool RunController::Cancel(const std::function<bool()>& confirmAbort) {
    if (!IsWorkerRunning())
        return true;
    // The exchange pauses the run while the question is open and keeps the earlier state: a run
    // paused before Cancel stays paused after a no.
    const bool wasPaused = state_.paused.exchange(true);
    if (confirmAbort()) {
        RequestStop();
        return true;
    }
    state_.paused = wasPaused;
    return false;
}

void RunController::SetConfirmationAnswer(std::int32_t answer) {
    // The answer is stored before waiting is cleared, because Confirm reads confirmationAnswer
    // only once it sees waiting false.
    state_.confirmationAnswer = answer;
    state_.waiting = false;
}

void RunController::Shutdown() {
    // shutDown_ makes the destructor's call a no-op after an explicit Shutdown.
    if (shutDown_)
        return;
    shutDown_ = true;
    // Stop ends a Confirm wait, the pause waits and the clock loop, so the joins below can return.
    state_.stop = true;
    // A worker left running would go on using this object after it is
    // freed, so after the usual wait it is waited for until it has ended.
    if (worker_.joinable()) {
        WaitForWorker(kWorkerShutdownWait);
        worker_.join();
    }
    if (clock_.joinable())
        clock_.join();  // ends within one interval of the stop
    // Posted even when no run was started.
    state_.PostEnded();
}

void RunController::WorkerMain() {
    const int result = RunSequence();
    // The run is over: this also ends the clock.
    state_.stop = true;
    {
        std::lock_guard lock(finishedLock_);
        workerFinished_ = true;
        workerResult_ = result;
    }
    finishedSignal_.notify_all();
}

int RunController::RunSequence() {
    RunState& run = state_;
    const CBackupJob& job = run.job;

    // The statistics are restarted here so the run's start time follows the Start call's setup.
    run.PostProgress(0);
    run.resultCode = kResultNoError;
    run.UpdateStatistics([](RunStatistics& s) {
        s.startTime = CDateTime::Now();
        s.endTime = s.startTime;
    });

    RunPreBackupActions();

    const int targetResult = phases_.ResolveTarget(run);
    // A target failure ends the run at once: the log is written without the writing-log status,
    // neither the packers nor the target are released, and the worker returns the phase's code.
    if (targetResult != kResultNoError) {
        run.resultCode = targetResult;
        run.PostStatus(TextId::kStatusInterrupted);
        SetEndTime();
        phases_.WriteLog(run);
        if (!run.IsCancelled())
            RunPostBackupActions();
        run.PostFinished(targetResult);
        return targetResult;
    }

    run.PostStatus(TextId::kStatusScanningSources);
    phases_.ScanSources(run);
    if (!run.accessErrorList.Empty())
        run.SetErrorResult();

    // A phase interrupted by a stop leaves nothing to confirm, so the
    // confirmation and the phase after it are only reached by a running run.
    if (!run.IsStopped() && run.HasOperation(RunOperation::kBackup)) {
        run.PostStatus(TextId::kStatusChecking);
        phases_.CheckFiles(run);
        if (!run.IsStopped()) {
            const auto& confirmation = job.backupConfirmation;
            // Example: confirm on, confirmAlways off and an empty copy list gives no question;
            // Confirm returns continue and CopyFiles runs on the empty list.
            const bool wanted =
                confirmation.confirm && (!run.copyList.Empty() || confirmation.confirmAlways);
            // Skip drops only the backup step, so the cleanup below still runs; any other answer,
            // including a stop during the wait, clears both steps and stops the run.
            switch (Confirm(wanted, RunOperation::kBackup)) {
                case kAnswerContinue:
                    run.PostStatus(TextId::kStatusCopying);
                    phases_.CopyFiles(run);
                    break;
                case kAnswerSkip:
                    run.ClearOperation(RunOperation::kBackup);
                    ClearCopyCounters();
                    break;
                default:
                    run.ClearOperation(RunOperation::kBackupAndCleanup);
                    RequestStop();
                    ClearCopyCounters();
                    break;
            }
        }
    }

    run.PostStatistics();

    // A cancel at the backup confirmation has set stop, so the cleanup is never scanned.
    if (!run.IsStopped() && run.HasOperation(RunOperation::kCleanup)) {
        run.PostStatus(TextId::kStatusScanningTarget);
        run.PostProgress(0);
        phases_.ScanTarget(run);
        if (!run.IsStopped())
            run.UpdateStatistics([](RunStatistics& s) { s.cleanupScanComplete = true; });
        run.PostStatistics();
        if (!run.IsStopped()) {
            const auto& confirmation = job.cleanupConfirmation;
            const bool wanted =
                confirmation.confirm && (!run.deleteList.Empty() || confirmation.confirmAlways);
            switch (Confirm(wanted, RunOperation::kCleanup)) {
                case kAnswerContinue:
                    run.PostStatus(TextId::kStatusCleaningUp);
                    phases_.DeleteFiles(run);
                    run.PostProgress(100);
                    break;
                case kAnswerSkip:
                    run.ClearOperation(RunOperation::kCleanup);
                    ClearDeleteCounters();
                    break;
                default:
                    // Only the cleanup step is cleared here; the backup step already done stays in
                    // runOperation.
                    run.ClearOperation(RunOperation::kCleanup);
                    RequestStop();
                    ClearDeleteCounters();
                    break;
            }
        }
    }

    run.PostStatistics();

    // Runs after copying and deleting, so the folder times it sets are not changed again by this
    // run.
    if (!run.IsStopped()) {
        run.PostStatus(TextId::kStatusSettingFolderTimes);
        phases_.SetFolderMetadata(run);
    }

    SetEndTime();
    // A target that changed under the run stops it as surely as the user,
    // but the run failed at its target: its actions after the run follow.
    if (run.TargetLost())
        run.resultCode = kResultTargetChanged;
    else if (run.IsStopped())
        run.resultCode = kResultAborted;

    run.PostStatus(TextId::kStatusWritingLog);
    // Written after resultCode is fixed, so the log holds the final result.
    phases_.WriteLog(run);

    if (run.IsStopped()) {
        run.PostStatus(TextId::kStatusInterrupted);
    } else {
        const bool backup = run.HasOperation(RunOperation::kBackup);
        const bool cleanup = run.HasOperation(RunOperation::kCleanup);
        // When both steps were skipped at their confirmations, no bit is left and no finished
        // status is posted.
        if (backup && cleanup)
            run.PostStatus(TextId::kStatusBothFinished);
        else if (backup)
            run.PostStatus(TextId::kStatusBackupFinished);
        else if (cleanup)
            run.PostStatus(TextId::kStatusCleanupFinished);
    }

    if (job.compressionEnable)
        phases_.DestroyPackers(run);
    // Released before the post-backup actions, which may start another run on the same target.
    phases_.ReleaseTarget(run);

    // Gated on IsCancelled rather than IsStopped; the actions see the final resultCode.
    if (!run.IsCancelled())
        RunPostBackupActions();

    const int result = run.resultCode;
    run.PostFinished(result);
    return result;
}

void RunController::RunPreBackupActions() {
    for (const std::string& guid : state_.job.preBackupActions) {
        // Pause and stop are checked before each action, so a stop during an action keeps the next
        // from starting; these run before the target is resolved.
        state_.WaitWhilePaused();
        if (state_.IsStopped())
            return;
        // A guid with no action in the job is skipped.
        if (const CAction* action = state_.job.actions.GetByGuid(guid))
            phases_.ExecuteAction(state_, *action);
    }
}

// A stop here ends the actions; the run is still reported as finished so
// that the window learns its end.
void RunController::RunPostBackupActions() {
    const CBackupJob& job = state_.job;
    // Conditions pair with actions by index. Example: three actions and two conditions give the
    // third action a default CActionCondition.
    for (size_t i = 0; i < job.postBackupActions.size(); ++i) {
        state_.WaitWhilePaused();
        if (state_.IsCancelled())
            return;
        const CAction* action = job.actions.GetByGuid(job.postBackupActions[i]);
        if (!action)
            continue;
        // An action without a stored condition runs always, as a job file
        // without the condition keys reads.
        const CActionCondition condition =
            i < job.postBackupConditions.size() ? job.postBackupConditions[i] : CActionCondition();
        // Tested against the run's final resultCode.
        if (phases_.ConditionAccepts(condition, state_.resultCode))
            phases_.ExecuteAction(state_, *action);
    }
}

std::int32_t RunController::Confirm(bool wanted, RunOperation step) {
    // Preset so a confirmation that is not wanted returns continue.
    state_.confirmationAnswer = kAnswerContinue;
    if (!wanted)
        return kAnswerContinue;
    // waiting is set before the request is posted; set after it, an immediate answer would be
    // overwritten and the worker would wait until a stop. The clock also treats waiting as a
    // pause.
    state_.waiting = true;
    state_.PostConfirmationRequest(step);
    while (state_.waiting && !state_.stop)
        std::this_thread::sleep_for(kPollInterval);
    // Stopped without an answer (the window is closing): nothing may go on.
    if (state_.waiting.exchange(false))
        return kAnswerCancelAll;
    return state_.confirmationAnswer;
}

void RunController::ClearCopyCounters() {
    state_.UpdateStatistics([](RunStatistics& s) {
        s.filesToCopy = 0;
        s.bytesToCopy = 0;
        // Cleared together with the counters, so the statistics no longer show a finished check
        // for copies that will not happen.
        s.checkComplete = false;
    });
}

void RunController::ClearDeleteCounters() {
    state_.UpdateStatistics([](RunStatistics& s) {
        s.filesToDelete = 0;
        s.bytesToDelete = 0;
        s.cleanupScanComplete = false;
    });
}

void RunController::SetEndTime() {
    // The time is taken before the statistics lock is held.
    const CDateTime now = CDateTime::Now();
    state_.UpdateStatistics([&](RunStatistics& s) { s.endTime = now; });
}

void RunController::ClockMain() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::duration pausedTotal{};
    while (!state_.stop) {
        // Time spent paused or at a confirmation is summed into pausedTotal and left out of the
        // run time.
        if (state_.waiting || state_.paused) {
            const Clock::time_point since = Clock::now();
            while ((state_.waiting || state_.paused) && !state_.stop)
                std::this_thread::sleep_for(kPollInterval);
            pausedTotal += Clock::now() - since;
        }
        // Taken before the wait, so each post shows the time at the start of its period.
        const Clock::time_point count = Clock::now();
        {
            // The end of the worker ends the wait at once, so a finished run
            // does not linger for a clock period.
            std::unique_lock lock(finishedLock_);
            finishedSignal_.wait_for(lock, kClockInterval, [this] { return workerFinished_; });
        }
        // Example: a 5 s pause between 10 s and 15 s gives 20 − 0 − 5 = 15 s at the 20 s mark.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(count - start - pausedTotal);
        state_.UpdateStatistics([&](RunStatistics& s) { s.elapsedMs = elapsed.count(); });
        state_.PostStatistics();
    }
}

}  // namespace vm
