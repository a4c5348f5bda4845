#pragma once

#include <string>

#include "base/text_id.h"
#include "engine/run_options.h"

namespace vm {

// Where a run reports to: the GUI's run window, the console runner or a test
// recorder. One call per event; what an event leaves out (the current
// directory, the counters, the lists) the receiver reads from the run state
// through its locks.
//
// Threading: every call comes from the run's worker thread, StatisticsChanged
// also from its clock thread, and Ended from the thread that shuts the run
// down. Implementations must be thread-safe and, except ShowMessageBox, must
// return at once: they hand the event on (queue it, post it) and never wait
// for the receiver.
class RunListener {
public:
    virtual ~RunListener() = default;

    // The current action changed; textId is its string-table number.
    virtual void Status(TextId textId) = 0;
    // CurrentDirectory changed.
    virtual void DirectoryChanged() = 0;
    // The counters or the run time changed.
    virtual void StatisticsChanged() = 0;
    // The progress bar of the current phase, 0 to 100.
    virtual void Progress(int percent) = 0;
    // The worker waits for the answer to the confirmation list of `step`
    // (RunOperation::kBackup: the copy list, RunOperation::kCleanup: the
    // delete list), given through RunController::SetConfirmationAnswer.
    virtual void ConfirmationRequested(RunOperation step) = 0;
    // The worker has done its last step; resultCode as in run_result.h.
    virtual void Finished(int resultCode) = 0;
    // The run's threads have ended (RunController::Shutdown).
    virtual void Ended() = 0;

    // Shows a message box with an OK button and returns when it is closed.
    // The caller has already decided that the run may show one (not quiet,
    // no power state requested).
    virtual void ShowMessageBox(const std::string& text, TextId captionId) = 0;
};

}  // namespace vm
