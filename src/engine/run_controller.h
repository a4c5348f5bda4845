#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/run_phases.h"
#include "engine/run_state.h"

namespace vm {

class CBackupJob;
class RunListener;

// Runs one backup run: owns the run state, the worker thread that walks the
// phases and the clock thread that measures the run time without pauses.
// Everything is reported through the listener; the window (or console
// runner, or test) answers through the methods below. One object runs at
// most one run; the public methods are called from one controlling thread.
class RunController {
public:
    RunController(RunListener& listener, RunPhases& phases);
    // Shutdown().
    ~RunController();
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // The run's state. The counters, CurrentDirectory and the flags may be
    // read at any time through their locks and accessors; the lists only
    // while the worker waits for a confirmation or after it has finished.
    RunState& State() { return state_; }
    const RunState& State() const { return state_; }

    // Copies the job in, resets the run state, prepares the phases and
    // starts the worker and the clock. False when a run was already started.
    bool Start(const CBackupJob& job, RunOperation operation, RunOptions options);

    // True from Start until the worker has returned.
    bool IsWorkerRunning() const;
    // Waits up to `timeout` for the worker to return; true when it has.
    bool WaitForWorker(std::chrono::milliseconds timeout);
    // The worker's result code, once it has returned.
    int WorkerResult() const;

    // The run must end: sets stop and clears paused.
    void RequestStop();
    void SetPaused(bool paused) { state_.paused = paused; }
    // Returns the new state.
    bool TogglePause();
    bool IsPaused() const { return state_.IsPaused(); }
    // The Cancel button. While the worker runs, pauses the run and asks
    // `confirmAbort`; yes stops the run, no restores the previous pause
    // state. After the worker has ended nothing is asked. True when the
    // window is to close.
    bool Cancel(const std::function<bool()>& confirmAbort);
    // Answers the confirmation list the worker waits for (kAnswerContinue,
    // kAnswerSkip or kAnswerCancelAll; anything else cancels all).
    void SetConfirmationAnswer(std::int32_t answer);

    // The window is going away: sets stop, waits for the worker and the
    // clock to end and tells the listener Ended. Done once; the destructor calls it.
    void Shutdown();

private:
    void WorkerMain();
    int RunSequence();
    void ClockMain();

    void RunPreBackupActions();
    void RunPostBackupActions();
    // The confirmation handshake; returns the answer.
    std::int32_t Confirm(bool wanted, RunOperation step);
    void ClearCopyCounters();
    void ClearDeleteCounters();
    void SetEndTime();

    RunState state_;
    RunPhases& phases_;

    std::thread worker_;
    std::thread clock_;
    bool started_ = false;
    bool shutDown_ = false;

    mutable std::mutex finishedLock_;
    std::condition_variable finishedSignal_;
    bool workerFinished_ = false;  // guarded by finishedLock_
    int workerResult_ = 0;         // guarded by finishedLock_
};

}  // namespace vm
