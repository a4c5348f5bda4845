/*
 * Builds the path of a run's log file from three parts: the job's name taken from its file path, a
 * file name made from that name and the run's start time, and a directory found by a
 * CTargetLocator that uses the environment's drive lookup and the run's placeholder expansion.
 * When no directory is found, the path is empty.
 */
#include "log/log_path.h"

#include <string_view>
#include <utility>

#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/scan_phases.h"
#include "engine/target_locator.h"
#include "job/backup_job.h"
#include "log/log_time_format.h"
#include "platform/last_path_part.h"

namespace vm {

namespace {}  // namespace

std::string LogJobName(const std::string& jobPath) {
    // An empty job path means a job with no file, and it gets the localised untitled text instead
    // of a name.
    if (jobPath.empty())
        return std::string(LoadText(TextId::kUntitled));
    // Windows paths may separate with '/' too ("C:/jobs/Daily.vmj").
    return CFileName(std::string(LastPathPart(jobPath))).Name();
}

std::string LogFileName(const std::string& jobName, const CDateTime& start) {
    return jobName + "_" + FormatLogTime(start, LogTimeForm::kFileName) + ".log";
}

std::string RunLogDirectory(const RunState& run, const LogEnvironment& env) {
    // The run's own target root, and the drive the environment tells for it.
    DriveLookup drives;
    drives.mountPointOf = [&env](const std::string& path) { return env.DriveOf(path); };
    const auto expand = [&run, &env](std::string_view text) {
        return Expand(text, RunPlaceholderValues(run, env.program));
    };
    return CTargetLocator(std::move(drives), {}, expand).LogDirectory(run.job, run.targetRoot);
}

std::string RunLogPath(const RunState& run, const LogEnvironment& env) {
    const std::string directory = RunLogDirectory(run, env);
    if (directory.empty())
        return {};
    return directory + LogFileName(LogJobName(run.job.jobPath), run.Statistics().startTime);
}

}  // namespace vm
