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
#include "platform/file_system.h"

namespace vm {

RunLogResult WriteRunLog(RunState& run, const LogEnvironment& env) {
    RunLogResult result;
    result.path = RunLogPath(run, env);
    if (result.path.empty())
        return result;

    const std::string directory = CFileName(result.path).RootAndDirectory();
    // A directory that cannot be created shows as the failure to save.
    CreatePath(ToLongPath(directory));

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
