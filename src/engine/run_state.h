#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "engine/file_array.h"
#include "engine/file_name.h"
#include "engine/folder_array.h"
#include "engine/run_listener.h"
#include "engine/run_options.h"
#include "job/backup_job.h"
#include "platform/directory_stack.h"

namespace vm {

// Answers of a confirmation list.
inline constexpr std::int32_t kAnswerContinue = 1115;
inline constexpr std::int32_t kAnswerSkip = 1118;
inline constexpr std::int32_t kAnswerCancelAll = 1116;

// The counters and times of a run. Guarded by RunState::statisticsLock.
struct RunStatistics {
    static constexpr int kSpeedSamples = 10;

    CDateTime startTime;  // local time
    CDateTime endTime;
    // A phase that did not complete writes -1 for its counters in the log.
    bool sourceScanComplete = false;
    bool checkComplete = false;
    bool cleanupScanComplete = false;

    std::int32_t totalFiles = 0;  // the backup set
    std::int64_t totalBytes = 0;
    std::int32_t filesToCopy = 0;  // the copy list
    std::int64_t bytesToCopy = 0;
    std::int32_t processedFiles = 0;  // copy progress
    std::int64_t processedBytes = 0;
    std::int32_t copiedFiles = 0;  // successful copies
    std::int64_t copiedBytes = 0;
    std::int32_t filesToDelete = 0;  // the delete list
    std::int64_t bytesToDelete = 0;
    std::int32_t deleteProcessedFiles = 0;  // cleanup progress
    std::int32_t deletedFiles = 0;          // successful deletions
    std::int64_t deletedBytes = 0;

    // Run time without pauses and confirmation waits, written by the clock.
    std::int64_t elapsedMs = 0;
    // Elapsed milliseconds at the start and end of the copy phase.
    std::int64_t copyStart = -1;
    std::int64_t copyEnd = -1;
    // Copy progress including the part of the file or archive in progress.
    std::int64_t bytesCopiedInclCurrent = 0;
    std::int64_t bytesProcessedInclCurrent = 0;
    // Speed samples of the run window (MiB/s), a ring.
    std::array<double, kSpeedSamples> speedSamples{};
    int speedPosition = 0;

    // Progress bookkeeping of the copy phase.
    int lastPostedPercentage = 0;
    int currentFileShare = 0;  // percent of BytesToCopy
    std::int64_t currentFileSize = 0;
};

// Everything one run works on: the job, the lists, the counters and the
// flags that the worker, the clock and the window share.
//
// The lists, TargetRoot, CommonDirectory and the archive base path are
// written only by the worker; another thread touches them only while the
// worker waits for a confirmation or after the run. The counters live in
// `statistics` under `statisticsLock`; CurrentDirectory under its own lock
// (no code holds both). Flags, operation, options, result code and answer
// are atomics.
class RunState {
public:
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // The state at window start: result, counters, flags, lists and times
    // cleared (copy start and end -1), answer "continue", start and end time
    // now. The job, the operation, the options and the listener stay.
    void Reset();

    // --- Sending to the window ----------------------------------------
    // Each passes the event to the listener, if any (see RunListener).
    void PostStatus(TextId textId) const;
    void PostProgress(int percentage) const;
    void PostStatistics() const;
    void PostConfirmationRequest(RunOperation step) const;
    void PostFinished(int result) const;
    void PostEnded() const;
    // True when the run may show message boxes: not quiet and no power
    // state requested.
    bool MayShowMessageBoxes() const;
    // Shows the box unless the options forbid it.
    void ShowMessageBox(const std::string& text, TextId captionId) const;

    // --- CurrentDirectory, under DirectoryLock -------------------------
    std::string CurrentDirectory() const;
    // Sets it and tells the listener.
    void SetCurrentDirectory(const std::string& directory);
    // Sets it and tells the listener only when it differs from before.
    void UpdateCurrentDirectory(const std::string& directory);

    // --- Counters, under StatisticsLock -------------------------------
    RunStatistics Statistics() const;
    // Runs f(RunStatistics&) under the lock and returns its result.
    template <class F>
    auto UpdateStatistics(F&& f) {
        std::lock_guard lock(statisticsLock);
        return f(statistics);
    }

    // --- Flags --------------------------------------------------------
    // Every phase leaves its work: the user stopped the run, or its target
    // is no longer the directory checked at its start.
    bool IsStopped() const { return stop.load() || targetLost.load(); }
    // The user (or the window) stopped the run.
    bool IsCancelled() const { return stop.load(); }
    // The target root's path leads elsewhere than to the directory checked
    // at the start (replaced, moved, unmounted): nothing more may be written
    // to or deleted from what it leads to. Ends the run with the target
    // error and names the directory in the log's notes and the result
    // message.
    void LoseTarget();
    bool TargetLost() const { return targetLost.load(); }
    bool IsPaused() const { return paused.load(); }
    bool IsWaiting() const { return waiting.load(); }
    // Sleeps in steps of 100 ms while paused; returns at once when stopped.
    void WaitWhilePaused() const;

    bool HasOperation(RunOperation step) const { return HasAny(runOperation.load(), step); }
    void ClearOperation(RunOperation steps);
    bool HasOption(RunOptions bits) const { return HasAny(runOptions.load(), bits); }
    // A file failed: the result becomes 1 ("There were errors").
    void SetErrorResult() { resultCode.store(1); }
    // Adds a line to the log's notes once.
    void AddLogNote(std::string note);

    // --- Members ------------------------------------------------------
    CBackupJob job;  // the run's own copy
    RunListener* listener = nullptr;

    std::atomic<RunOperation> runOperation{RunOperation::kNone};
    std::atomic<RunOptions> runOptions{RunOptions::kNone};  // the window may change power bits
    std::atomic<std::int32_t> resultCode{0};                // see run_result.h

    std::string targetRoot;
    // The target root checked at the start; every phase works in that
    // directory only.
    DirectoryId targetIdentity;
    CFileName commonDirectory;
    std::string currentArchiveBasePath;  // for the archive progress callback
    // The message that names what is wrong when the run ended at its target
    // (such as the two directories that overlap); empty when the result
    // code's own message says it all.
    std::string resultMessage;
    // The run ended with code 3 because the drive its target was on at the
    // job's last successful run is missing; the user may say that the target
    // has moved (CTargetDriveMemory::Forget).
    bool targetDriveMissing = false;
    // Lines the log adds at its end: what the run left alone and why (a
    // target inside a source directory, copies protected from cleanup).
    std::vector<std::string> logNotes;
    // Files the source scan leaves out although the filters select them
    // (the job's own logs where the log directory is an include directory),
    // asked with the directory as the scan meets it and the file's name.
    // Empty: none.
    std::function<bool(std::string_view directory, std::string_view name)> sourceFileLeftOut;

    CFileArray backupSet;
    CFileArray copyList;
    CFileArray deleteList;
    CFileArray archiveList;
    CFileArray dirDeleteList;
    CFileArray accessErrorList;
    CFolderArray folderList;

    // The run must end (cancel, "Cancel All", window closing, run finished).
    std::atomic<bool> stop{false};
    // Set by LoseTarget.
    std::atomic<bool> targetLost{false};
    // Pause requested by the user or by the cancel question.
    std::atomic<bool> paused{false};
    // The worker waits for a confirmation list.
    std::atomic<bool> waiting{false};
    // kAnswerContinue, kAnswerSkip or kAnswerCancelAll; written before
    // `waiting` is cleared.
    std::atomic<std::int32_t> confirmationAnswer{kAnswerContinue};

    mutable std::mutex statisticsLock;
    RunStatistics statistics;  // guarded by statisticsLock

private:
    mutable std::mutex directoryLock;
    std::string currentDirectory_;  // guarded by directoryLock
};

}  // namespace vm
