#pragma once

#include <string>

#include "base/date_time.h"
#include "log/log_environment.h"

namespace vm {

class RunState;

// The job's name as logs use it: the job file's name without directory and
// extension, or "Untitled" for a job without a file.
std::string LogJobName(const std::string& jobPath);

// "<job name>_YYYY_MM_DD_hh_mm_ss.log" for a run started at `start`.
std::string LogFileName(const std::string& jobName, const CDateTime& start);

// The directory the run's log goes to, ending in the separator, by the job's
// logging target (target directory, fixed path, or a directory on the
// backup drive) with placeholders expanded. Empty for "Don't create log
// files" and for a directory that cannot be determined.
std::string RunLogDirectory(const RunState& run, const LogEnvironment& env);

// The full path of the run's log file (also LOGFILE_PATH and "View Log").
// Empty when the run writes no log: no logging, or a directory that cannot
// be determined (no root, for example before the target was resolved).
std::string RunLogPath(const RunState& run, const LogEnvironment& env);

}  // namespace vm
