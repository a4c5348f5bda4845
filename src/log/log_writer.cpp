#include "log/log_writer.h"

#include "engine/file_name.h"
#include "engine/run_listener.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "job/string_table.h"
#include "log/log_builder.h"
#include "log/log_file.h"
#include "log/log_path.h"
#include "log/log_rotation.h"
#include "log/result_code_text.h"
#include "platform/error_codes.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace vm {

namespace {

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
    if (run.job.limitNumLogfiles)
        RotateLogs(directory, LogJobName(run.job.jobPath), run.job.numLogfiles);
    return result;
}

}  // namespace vm
