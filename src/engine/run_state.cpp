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
    const CDateTime now = CDateTime::Now();
    std::lock_guard lock(statisticsLock);
    statistics = RunStatistics();
    statistics.startTime = now;
    statistics.endTime = now;
}

void RunState::AddLogNote(std::string note) {
    if (std::find(logNotes.begin(), logNotes.end(), note) == logNotes.end())
        logNotes.push_back(std::move(note));
}

void RunState::LoseTarget() {
    if (targetLost.exchange(true))
        return;
    resultMessage = TargetChangedMessage(targetRoot);
    AddLogNote(resultMessage);
}

void RunState::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const {
    if (listener)
        listener->Post(message, wParam, lParam);
}

bool RunState::MayShowMessageBoxes() const {
    return !HasOption(run_options::kQuiet | run_options::kPowerBits);
}

void RunState::ShowMessageBox(const std::string& text, int captionId) const {
    if (listener && MayShowMessageBoxes())
        listener->ShowMessageBox(text, captionId);
}

std::string RunState::CurrentDirectory() const {
    std::lock_guard lock(directoryLock);
    return currentDirectory_;
}

void RunState::SetCurrentDirectory(const std::string& directory) {
    {
        std::lock_guard lock(directoryLock);
        currentDirectory_ = directory;
    }
    Post(WM_RUN_DIRECTORY);
}

void RunState::UpdateCurrentDirectory(const std::string& directory) {
    {
        std::lock_guard lock(directoryLock);
        if (currentDirectory_ == directory)
            return;
        currentDirectory_ = directory;
    }
    Post(WM_RUN_DIRECTORY);
}

RunStatistics RunState::Statistics() const {
    std::lock_guard lock(statisticsLock);
    return statistics;
}

void RunState::WaitWhilePaused() const {
    while (paused && !IsStopped())
        std::this_thread::sleep_for(kPollInterval);
}

}  // namespace vm
