#pragma once

#include <string>

#include "log/log_environment.h"

namespace vm {

class RunState;

// The message shown when the log file cannot be saved (followed by the
// system's text for the error).

// What writing a run's log did.
struct RunLogResult {
    std::string path;  // the log file; empty when the run writes no log
    int error = 0;     // 0, or the system error code of saving it

    bool Written() const { return !path.empty() && error == 0; }
};

// Writes the run's log file at the end of a run: creates its directory,
// saves the text in the job's format and content, and keeps only the newest
// logs of the job when the job limits their number. A file that cannot be
// saved is reported with message 1070 through the run (no box for quiet
// runs or runs that power the computer down), and no log is then removed.
// Nothing is written when the job writes no logs or the log directory
// cannot be determined, into a directory refused as the target, or into a
// path with a NUL when the run was refused for such a path; a path with a
// NUL otherwise fails to save with err::kInvalidName, and nothing is made
// at the part of it before the NUL.
RunLogResult WriteRunLog(RunState& run, const LogEnvironment& env);

}  // namespace vm
