#include "log/log_writer.h"

#include <optional>

#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/run_listener.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "log/log_builder.h"
#include "log/log_file.h"
#include "log/log_file_identity.h"
#include "log/log_path.h"
#include "log/log_rotation.h"
#include "log/result_code_text.h"
#include "platform/error_codes.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/open_directory.h"

namespace vm {

namespace {

// Whether the file `name` of the log directory `directory` (at
// `directoryPath`) is a log the job wrote, and no backup copy: where the log
// directory is also a directory of copies, a copy of a source file that
// exists, or one whose content is no log, is left alone.
bool IsOwnLogFile(const RunState& run, const CDirectoryHandle& directory,
                  const std::string& directoryPath, const std::string& name) {
    if (!HasRunLogContent(directory, name))
        return false;
    if (run.targetRoot.empty())
        return true;
    const CTargetMapping mapping(TargetLayout::FromJob(run.job), run.targetRoot,
                                 run.commonDirectory.Path());
    const std::optional<std::string> source = mapping.MapToSource(directoryPath + name);
    FileInfo info;
    return !source || QueryFileInfo(*source, info) != 0;
}

// How many seconds past its start a run looks for a free log name.
constexpr int kMaxStampShift = 3600;

// Takes the log's name by creating the file in the log directory, so that
// no other run can, and keeps it open in `file` for the log's text: nothing
// that takes the name meanwhile (a link planted there) is ever written. Two
// runs of a job that start in the same second would share a name; the later
// one takes the next free second instead, a name that rotation and the log
// view still find. `path` is the run's own log path and becomes the one
// taken. 0 or the system error code.
int ReserveLogFile(const CDirectoryHandle& directory, const std::string& directoryPath,
                   const std::string& jobName, const CDateTime& start, std::string& path,
                   CFile& file) {
    int error = err::kFileExists;
    for (int shift = 0; shift < kMaxStampShift && error == err::kFileExists; ++shift) {
        const std::string name = LogFileName(jobName, start.Add(CDateTimeSpan(shift)));
        if (file.OpenCreateNewAt(directory, name)) {
            path = directoryPath + name;
            return 0;
        }
        error = file.LastError();
    }
    return error;
}

// Opens the log directory, created first when it is missing (one that
// cannot be created shows as the failure to save). It is opened once: its
// path may pass through links the user chose, but every file below it is
// reached through the open directory. 0 or the system error code.
int OpenLogDirectory(const std::string& path, CDirectoryHandle& directory) {
    CreatePath(ToLongPath(path));
    return directory.Open(ToLongPath(path));
}

// Creates the log file in `directory` and writes the run's log into it.
// `path` becomes the file's path. 0 or the system error code.
int SaveRunLog(RunState& run, const CDirectoryHandle& directory, const std::string& directoryPath,
               std::string& path) {
    CFile file;
    const int error = ReserveLogFile(directory, directoryPath, LogJobName(run.job.jobPath),
                                     run.Statistics().startTime, path, file);
    return error != 0 ? error : WriteLogText(file, BuildRunLog(run));
}

}  // namespace

RunLogResult WriteRunLog(RunState& run, const LogEnvironment& env) {
    RunLogResult result;
    result.path = RunLogPath(run, env);
    if (result.path.empty())
        return result;

    const std::string directory = CFileName(result.path).RootAndDirectory();
    // A directory refused as a target (the root, a system directory) gets
    // no log file either, and neither does a path the run was refused for
    // because it holds a NUL.
    const bool hasNul = directory.find('\0') != std::string::npos;
    if ((run.resultCode == kResultTargetNotAllowed && PathsEqual(directory, run.targetRoot)) ||
        (run.resultCode == kResultInvalidPath && hasNul)) {
        result.path.clear();
        return result;
    }
    CDirectoryHandle logDirectory;
    result.error = hasNul ? err::kInvalidName : OpenLogDirectory(directory, logDirectory);
    if (result.error == 0)
        result.error = SaveRunLog(run, logDirectory, directory, result.path);
    if (result.error != 0) {
        const std::string systemText = SystemMessageText(result.error);
        if (!systemText.empty())
            run.ShowMessageBox(std::string(LoadText(TextId::kCantSaveLog)) + systemText,
                               TextId::kCaptionError);
        return result;
    }
    if (run.job.limitNumLogfiles) {
        RotateLogs(logDirectory, LogJobName(run.job.jobPath), run.job.numLogfiles,
                   [&](const std::string& name) {
                       return IsOwnLogFile(run, logDirectory, directory, name);
                   });
    }
    return result;
}

}  // namespace vm
