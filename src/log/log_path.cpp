#include "log/log_path.h"

#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/scan_phases.h"
#include "job/backup_job.h"
#include "log/log_time_format.h"
#include "platform/last_path_part.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// `drive` + `directory`, without doubling the separator between them.
std::string JoinDriveDirectory(std::string drive, std::string_view directory) {
    const PathStyle style = PathStyle::Native();
    if (!drive.empty() && style.IsSeparator(drive.back())) {
        while (!directory.empty() && style.IsSeparator(directory.front()))
            directory.remove_prefix(1);
    }
    return drive.append(directory);
}

}  // namespace

std::string LogJobName(const std::string& jobPath) {
    if (jobPath.empty())
        return std::string(LoadText(TextId::kUntitled));
    // Windows paths may separate with '/' too ("C:/jobs/Daily.vmj").
    return CFileName(std::string(LastPathPart(jobPath))).Name();
}

std::string LogFileName(const std::string& jobName, const CDateTime& start) {
    return jobName + "_" + FormatLogTime(start, LogTimeForm::kFileName) + ".log";
}

std::string RunLogDirectory(const RunState& run, const LogEnvironment& env) {
    const CBackupJob& job = run.job;
    std::string directory;
    switch (job.logTarget) {
        case CBackupJob::kLogTargetDirectory:
            directory = run.targetRoot;
            break;
        case CBackupJob::kLogFixedPath:
            directory = Expand(job.logFixedPath, RunPlaceholderValues(run, env.program));
            break;
        case CBackupJob::kLogTargetDrive: {
            // Without a resolved target there is no backup drive.
            const std::string drive = run.targetRoot.empty() ? "" : env.DriveOf(run.targetRoot);
            if (!drive.empty()) {
                directory = JoinDriveDirectory(
                    drive,
                    Expand(job.logTargetDriveDirectory, RunPlaceholderValues(run, env.program)));
            }
            break;
        }
        default:
            break;
    }
    if (directory.empty())
        return {};
    const PathStyle style = PathStyle::Native();
    if (!style.IsSeparator(directory.back()))
        directory += style.separator;
    if (CFileName(directory).Root().empty())
        return {};
    return directory;
}

std::string RunLogPath(const RunState& run, const LogEnvironment& env) {
    const std::string directory = RunLogDirectory(run, env);
    if (directory.empty())
        return {};
    return directory + LogFileName(LogJobName(run.job.jobPath), run.Statistics().startTime);
}

}  // namespace vm
