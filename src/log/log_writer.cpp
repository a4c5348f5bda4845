#include "log/log_writer.h"

#include <optional>

#include "engine/file_name.h"
#include "engine/run_listener.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "job/string_table.h"
#include "log/log_builder.h"
#include "log/log_file.h"
#include "log/log_file_identity.h"
#include "log/log_path.h"
#include "log/log_rotation.h"
#include "log/result_code_text.h"
#include "platform/error_codes.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace vm {

namespace {

// Whether a file with a log's name in the log directory is a log the job
// wrote, and no backup copy: where the log directory is also a directory
// of copies, a copy of a source file that exists, or one whose content is
// no log, is left alone.
bool IsOwnLogFile(const RunState& run, const std::string& path) {
    if (!HasRunLogContent(path))
        return false;
    if (run.targetRoot.empty())
        return true;
    const CTargetMapping mapping(TargetLayout::FromJob(run.job), run.targetRoot,
                                 run.commonDirectory.Path());
    const std::optional<std::string> source = mapping.MapToSource(path);
    FileInfo info;
    return !source || QueryFileInfo(*source, info) != 0;
}

// How many seconds past its start a run looks for a free log name.
constexpr int kMaxStampShift = 3600;

// Takes the log's name by creating the file, so that no other run can. Two
// runs of a job that start in the same second would share a name; the later
// one takes the next free second instead, a name that rotation and the log
// view still find. `path` is the run's own log path and becomes the one
// taken. 0 or the system error code.
int ReserveLogFile(const std::string& directory, const std::string& jobName, const CDateTime& start,
                   std::string& path) {
    int error = err::kFileExists;
    for (int shift = 0; shift < kMaxStampShift && error == err::kFileExists; ++shift) {
        const std::string candidate =
            shift == 0 ? path : directory + LogFileName(jobName, start.Add(CDateTimeSpan(shift)));
        CFile file;
        if (file.OpenCreateNew(ToLongPath(candidate))) {
            path = candidate;
            return file.Close() ? 0 : file.LastError();
        }
        error = file.LastError();
    }
    return error;
}

}  // namespace

RunLogResult WriteRunLog(RunState& run, const LogEnvironment& env) {
    RunLogResult result;
    result.path = RunLogPath(run, env);
    if (result.path.empty())
        return result;

    const std::string directory = CFileName(result.path).RootAndDirectory();
    // A directory refused as a target (the root, a system directory) gets
    // no log file either.
    if (run.resultCode == kResultTargetNotAllowed && PathsEqual(directory, run.targetRoot)) {
        result.path.clear();
        return result;
    }
    // A directory that cannot be created shows as the failure to save.
    CreatePath(ToLongPath(directory));

    result.error = ReserveLogFile(directory, LogJobName(run.job.jobPath),
                                  run.Statistics().startTime, result.path);
    if (result.error == 0)
        result.error = SaveLogText(ToLongPath(result.path), BuildRunLog(run));
    if (result.error != 0) {
        const std::string systemText = SystemMessageText(result.error);
        if (!systemText.empty())
            run.ShowMessageBox(std::string(LoadText(kTextCantSaveLog)) + systemText, kCaptionError);
        return result;
    }
    if (run.job.limitNumLogfiles) {
        RotateLogs(directory, LogJobName(run.job.jobPath), run.job.numLogfiles,
                   [&](const std::string& name) { return IsOwnLogFile(run, directory + name); });
    }
    return result;
}

}  // namespace vm
