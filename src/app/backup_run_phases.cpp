#include "app/backup_run_phases.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "archive/seven_zip_program.h"
#include "engine/file_checker.h"
#include "engine/file_copier.h"
#include "engine/file_deleter.h"
#include "engine/folder_metadata.h"
#include "engine/run_state.h"
#include "engine/target_scanner.h"
#include "log/log_path.h"
#include "log/log_rotation.h"
#include "log/log_writer.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// The log files in the target are no copies, and a cleanup that starts at
// the target root would otherwise take them for copies of files that are
// gone. Kept are the logs in the run's log directory and in the target root,
// where every job that shares the target and logs into it writes: the job's
// own by its name, any other job's by the form of a log file name.
TargetFileKeeper LogFileKeeper(const RunState& run, const LogEnvironment& env) {
    const std::array<std::string, 2> directories = {RunLogDirectory(run, env), run.targetRoot};
    const std::string jobName = LogJobName(run.job.jobPath);
    return [directories, jobName](std::string_view directory, std::string_view name) {
        const bool logDirectory = std::any_of(
            directories.begin(), directories.end(),
            [directory](const std::string& d) { return !d.empty() && PathsEqual(d, directory); });
        if (!logDirectory)
            return false;
        constexpr size_t kStampLength = std::string_view("_YYYY_MM_DD_hh_mm_ss.log").size();
        return IsLogFileOf(name, jobName) ||
               (name.size() > kStampLength &&
                IsLogFileOf(name, name.substr(0, name.size() - kStampLength)));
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
    const TargetFileKeeper keep = LogFileKeeper(run, logEnvironment_);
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
