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
