/*
 * Holds the shared state of one run and the helpers the worker, clock and controlling threads use
 * on it. Reset returns every list, flag and counter to its start value, and each Post method
 * forwards one event to the listener when one is set. The current directory and the statistics are
 * read and written only under their own locks. Flags are polled, not waited on: WaitWhilePaused
 * sleeps in 100 ms steps until the run is resumed or stopped.
 */
#include "engine/run_state.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/run_options.h"
#include "engine/target_changed_message.h"

namespace vm {

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(100);
}  // namespace

// Leaves job, runOperation, runOptions and listener alone, since Start sets them first.
void RunState::Reset() {
    resultCode = 0;
    targetRoot.clear();
    targetIdentity = {};
    commonDirectory = CFileName();
    currentArchiveBasePath.clear();
    resultMessage.clear();
    targetDriveMissing = false;
    logNotes.clear();
    sourceFileLeftOut = nullptr;
    backupSet = CFileArray();
    copyList = CFileArray();
    deleteList = CFileArray();
    archiveList = CFileArray();
    dirDeleteList = CFileArray();
    accessErrorList = CFileArray();
    folderList = CFolderArray();
    stop = false;
    targetLost = false;
    paused = false;
    waiting = false;
    confirmationAnswer = kAnswerContinue;
    {
        std::lock_guard lock(directoryLock);
        currentDirectory_.clear();
    }
    // Start and end time are set to the same moment, so a fresh state shows no run time; the time
    // is taken before the lock is held.
    const CDateTime now = CDateTime::Now();
    std::lock_guard lock(statisticsLock);
    statistics = RunStatistics();
    statistics.startTime = now;
    statistics.endTime = now;
}

void RunState::AddLogNote(std::string note) {
    // A linear search drops repeated notes and keeps the first order.
    if (std::find(logNotes.begin(), logNotes.end(), note) == logNotes.end())
        logNotes.push_back(std::move(note));
}

void RunState::LoseTarget() {
    // Only the first call builds the message; later losses of the same run leave resultMessage and
    // the log notes unchanged.
    if (targetLost.exchange(true))
        return;
    resultMessage = TargetChangedMessage(targetRoot);
    AddLogNote(resultMessage);
}

void RunState::PostStatus(TextId textId) const {
    if (listener)
        listener->Status(textId);
}

void RunState::PostProgress(int percentage) const {
    if (listener)
        listener->Progress(percentage);
}

void RunState::PostStatistics() const {
    if (listener)
        listener->StatisticsChanged();
}

void RunState::PostConfirmationRequest(RunOperation step) const {
    if (listener)
        listener->ConfirmationRequested(step);
}

void RunState::PostFinished(int result) const {
    if (listener)
        listener->Finished(result);
}

void RunState::PostEnded() const {
    if (listener)
        listener->Ended();
}

void RunState::ClearOperation(RunOperation steps) {
    RunOperation current = runOperation.load();
    // compare_exchange_weak reloads current on failure, so a concurrent change is not lost.
    // Example: kBackupAndCleanup (3) with kBackup cleared leaves kCleanup (2).
    while (!runOperation.compare_exchange_weak(current, current & ~steps)) {
    }
}

bool RunState::MayShowMessageBoxes() const {
    // Quiet or any power bit suppresses message boxes, e.g. kHibernate alone gives false.
    return !HasOption(RunOptions::kQuiet | RunOptions::kPowerBits);
}

void RunState::ShowMessageBox(const std::string& text, TextId captionId) const {
    if (listener && MayShowMessageBoxes())
        listener->ShowMessageBox(text, captionId);
}

std::string RunState::CurrentDirectory() const {
    std::lock_guard lock(directoryLock);
    return currentDirectory_;
}

// Notifies even when the directory is unchanged; the listener is called outside the lock, so it
// may read CurrentDirectory without blocking.
void RunState::SetCurrentDirectory(const std::string& directory) {
    {
        std::lock_guard lock(directoryLock);
        currentDirectory_ = directory;
    }
    if (listener)
        listener->DirectoryChanged();
}

// Like SetCurrentDirectory, but an unchanged directory posts nothing.
void RunState::UpdateCurrentDirectory(const std::string& directory) {
    {
        std::lock_guard lock(directoryLock);
        if (currentDirectory_ == directory)
            return;
        currentDirectory_ = directory;
    }
    if (listener)
        listener->DirectoryChanged();
}

RunStatistics RunState::Statistics() const {
    std::lock_guard lock(statisticsLock);
    return statistics;
}

void RunState::WaitWhilePaused() const {
    // Returns at once when not paused; a stop ends the wait even while paused.
    while (paused && !IsStopped())
        std::this_thread::sleep_for(kPollInterval);
}

}  // namespace vm
