#pragma once

#include <string>

namespace vm {

class RunState;

// A run that ended because the drive its target was on at the job's last
// successful run is missing (result 3, RunState::targetDriveMissing) asks
// whether the target has moved there on purpose. Yes forgets that drive and
// the run starts again: it backs up to the new place and remembers the
// drive it is on now, so the question comes once for a move.
class CTargetMoveQuestion {
public:
    // For the run that has ended; the drives are remembered beside the
    // settings file `settingsPath`.
    CTargetMoveQuestion(const RunState& run, const std::string& settingsPath);

    // Whether the question is due: the drive is missing and the run may
    // show message boxes.
    bool IsDue() const { return due_; }
    // The run's message, which names the drive, and the question.
    std::string Text() const;
    // The answer Yes: forgets the drive the job's target was on. Returns
    // whether the run may start again.
    bool Confirm() const;

private:
    bool due_ = false;
    std::string message_;
    std::string jobPath_;
    std::string memoryFile_;
};

}  // namespace vm
