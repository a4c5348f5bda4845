#include "app/backup_run_phases.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/string_table.h"
#include "engine/file_checker.h"
#include "engine/file_copier.h"
#include "engine/file_deleter.h"
#include "engine/folder_metadata.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "engine/target_safety.h"
#include "engine/target_scanner.h"
#include "log/log_file_identity.h"
#include "log/log_path.h"
#include "log/log_rotation.h"
#include "log/log_writer.h"
#include "platform/directory_identity.h"
#include "platform/error_codes.h"
#include "platform/home_directory.h"
#include "platform/path_style.h"
#include "platform/seven_zip_program.h"

namespace vm {

namespace {

// The log files in the target are no copies, and a cleanup that starts at
// the target root would otherwise take them for copies of files that are
// gone. Kept are the logs in the run's log
// directory and in the target root, where every job that shares the target
// and logs into it writes: the job's own by its name, any other job's by the
// form of a log file name; either only when the file reads as a log, since a
// backup copy may carry such a name too.
TargetFileKeeper RunFileKeeper(const RunState& run, const LogEnvironment& env) {
    const std::array<std::string, 2> directories = {RunLogDirectory(run, env), run.targetRoot};
    const std::string jobName = LogJobName(run.job.jobPath);
    return [directories, jobName](std::string_view directory, std::string_view name) {
        const bool logDirectory = std::any_of(
            directories.begin(), directories.end(),
            [directory](const std::string& d) { return !d.empty() && PathsEqual(d, directory); });
        if (!logDirectory)
            return false;
        constexpr size_t kStampLength = std::string_view("_YYYY_MM_DD_hh_mm_ss.log").size();
        const bool logName = IsLogFileOf(name, jobName) ||
                             (name.size() > kStampLength &&
                              IsLogFileOf(name, name.substr(0, name.size() - kStampLength)));
        return logName && HasRunLogContent(std::string(directory) + std::string(name));
    };
}

// A log directory that is an include directory itself cannot be left out
// of the scan whole: the job's own log files in it are, by their name and
// content, wherever the scan meets that directory (also as an include
// directory given through a link). Other files there are backed up.
void LeaveOutOwnLogs(RunState& run, const std::string& logDirectory) {
    run.sourceFileLeftOut = nullptr;
    if (logDirectory.empty())
        return;
    std::vector<std::string> scanned;
    for (const std::string& include : run.job.directories.Includes()) {
        if (!IsSameDirectory(include, logDirectory))
            continue;
        scanned.push_back(include);
        run.AddLogNote(FormatText(TextId::kOwnLogsLeftOut, logDirectory.c_str(), include.c_str()));
    }
    if (scanned.empty())
        return;
    run.sourceFileLeftOut = [scanned, jobName = LogJobName(run.job.jobPath)](
                                std::string_view directory, std::string_view name) {
        const bool inLogDirectory =
            std::any_of(scanned.begin(), scanned.end(),
                        [directory](const std::string& d) { return PathsEqual(d, directory); });
        return inLogDirectory && IsLogFileOf(name, jobName) &&
               HasRunLogContent(std::string(directory) + std::string(name));
    };
}

}  // namespace

CBackupRunPhases::CBackupRunPhases(const CSettings& settings)
    : CScanPhases(settings),
      logEnvironment_(LogEnvironment::ForProgram()),
      archiveEngine_(FindSevenZipProgram()) {}

void CBackupRunPhases::PrepareRun(RunState& run) {
    mappingReady_ = false;
    archivePhases_.PrepareRun(run);
}

int CBackupRunPhases::ResolveTarget(RunState& run) {
    const int result = CScanPhases::ResolveTarget(run);
    if (result != kResultNoError)
        return result;
    ExcludeRunDirectories(run);
    return LockTarget(run);
}

// A backup must not back up itself, nor its own logs: run after run, each
// backup would hold the previous one a level deeper. A directory inside an
// include directory is left out whole; of a log directory that is an
// include directory, the job's own logs.
void CBackupRunPhases::ExcludeRunDirectories(RunState& run) const {
    const CTargetSafety safety(HomeDirectory());
    const std::array<std::pair<std::string, TextId>, 2> directories = {
        std::pair{run.targetRoot, TextId::kTargetLeftOut},
        std::pair{RunLogDirectory(run, logEnvironment_), TextId::kLogDirectoryLeftOut}};
    for (const auto& [dir, textId] : directories) {
        // Logs in the target are left out with it.
        if (dir.empty() ||
            (textId == TextId::kLogDirectoryLeftOut && PathsEqual(dir, run.targetRoot)))
            continue;
        const std::optional<ScanExclusion> inside =
            safety.InsideInclude(dir, run.job.directories.Includes());
        if (!inside)
            continue;
        run.job.directories.AddExclude(inside->path);
        run.AddLogNote(FormatText(textId, dir.c_str(), inside->include.c_str()));
    }
    LeaveOutOwnLogs(run, directories[1].first);
}

// Two runs on one target would each take the other's fresh copies for
// leftovers and its deletions for missing files. The second run waits
// until the first has finished (or the user stops it). The lock must hold
// the directory that was checked: the path may lead elsewhere by now.
int CBackupRunPhases::LockTarget(RunState& run) {
    bool told = false;
    int error = 0;
    while ((error = targetLock_.TryLock(run.targetRoot)) == err::kLockBusy) {
        if (!told) {
            run.PostStatus(TextId::kStatusWaitingForTarget);
            told = true;
        }
        run.WaitWhilePaused();
        if (run.IsStopped())
            return kResultNoError;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A file system without locks leaves only the path to tell.
    const bool checked =
        !run.targetIdentity.Known() ||
        (error == 0 ? targetLock_.Identity() == run.targetIdentity : TargetPathUnchanged(run));
    if (!checked) {
        targetLock_.Release();
        run.LoseTarget();
        return kResultTargetChanged;
    }
    return kResultNoError;
}

void CBackupRunPhases::ReleaseTarget(RunState& run) {
    CScanPhases::ReleaseTarget(run);
    targetLock_.Release();
}

void CBackupRunPhases::ExecuteAction(RunState& run, const CAction& action) {
    actionExecutor_.Execute(run, action, logEnvironment_.program, LogFilePath());
}

const CTargetMapping& CBackupRunPhases::Mapping(const RunState& run) {
    if (!mappingReady_) {
        mapping_ = CTargetMapping(TargetLayout::FromJob(run.job), run.targetRoot,
                                  run.commonDirectory.Path());
        mappingReady_ = true;
    }
    return mapping_;
}

void CBackupRunPhases::CheckFiles(RunState& run) {
    if (run.job.compressionEnable)
        archivePhases_.CheckFiles(run, Mapping(run));
    else
        vm::CheckFiles(run, Mapping(run));
}

void CBackupRunPhases::CopyFiles(RunState& run) {
    if (run.job.compressionEnable)
        archivePhases_.CopyFiles(run, Mapping(run));
    else
        vm::CopyFiles(run, Mapping(run));
}

void CBackupRunPhases::ScanTarget(RunState& run) {
    const TargetFileKeeper keep = RunFileKeeper(run, logEnvironment_);
    if (run.job.compressionEnable)
        archivePhases_.ScanTarget(run, Mapping(run), keep);
    else
        vm::ScanTarget(run, Mapping(run), keep);
}

void CBackupRunPhases::DeleteFiles(RunState& run) {
    if (run.job.compressionEnable)
        archivePhases_.DeleteFiles(run);
    else
        vm::DeleteFiles(run);
}

void CBackupRunPhases::SetFolderMetadata(RunState& run) {
    vm::SetFolderMetadata(run, Mapping(run));
}

void CBackupRunPhases::WriteLog(RunState& run) {
    const RunLogResult written = WriteRunLog(run, logEnvironment_);
    std::lock_guard guard(logLock_);
    logFilePath_ = written.Written() ? written.path : std::string();
}

void CBackupRunPhases::DestroyPackers(RunState& run) {
    archivePhases_.DestroyPackers(run);
}

std::string CBackupRunPhases::LogFilePath() const {
    std::lock_guard guard(logLock_);
    return logFilePath_;
}

}  // namespace vm
