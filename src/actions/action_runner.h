#pragma once

#include <functional>

#include "actions/placeholders.h"
#include "job/action.h"

namespace vm {

class ActionRun;

// Executes one pre- or post-backup action on the run's worker thread: a
// command, a sound or a mail (SendMail). Actions report nothing and never
// change the run's result code.
void ExecuteAction(ActionRun& run, const CAction& action);

// Starts the action's command with its parameters in its working
// directory, all expanded; a document opens with the desktop's opener.
// With waiting on it returns when the process has ended, when `cancelled`
// says so or when the wait limit has run down (a limit of 0 does not wait),
// looking every 100 ms. The process is never ended and may run on after the
// run; a failure to start is not reported.
void ExecuteCommandAction(const CAction& action, const PlaceholderValues& values,
                          const std::function<bool()>& cancelled);

// Plays the action's expanded sound file and returns when it has finished;
// failures are not reported.
void ExecuteSoundAction(const CAction& action, const PlaceholderValues& values);

}  // namespace vm
