#include "app/backup_run_phases.h"

#include "engine/file_checker.h"
#include "engine/file_copier.h"
#include "engine/file_deleter.h"
#include "engine/folder_metadata.h"
#include "engine/run_state.h"
#include "engine/target_scanner.h"
#include "log/log_writer.h"

namespace vm {

CBackupRunPhases::CBackupRunPhases(const CSettings& settings)
    : CScanPhases(settings), logEnvironment_(LogEnvironment::ForProgram()) {}

const CTargetMapping& CBackupRunPhases::Mapping(const RunState& run) {
    if (!mappingReady_) {
        mapping_ = CTargetMapping(TargetLayout::FromJob(run.job), run.targetRoot,
                                  run.commonDirectory.Path());
        mappingReady_ = true;
    }
    return mapping_;
}

void CBackupRunPhases::CheckFiles(RunState& run) { vm::CheckFiles(run, Mapping(run)); }

void CBackupRunPhases::CopyFiles(RunState& run) { vm::CopyFiles(run, Mapping(run)); }

void CBackupRunPhases::ScanTarget(RunState& run) { vm::ScanTarget(run, Mapping(run)); }

void CBackupRunPhases::DeleteFiles(RunState& run) { vm::DeleteFiles(run); }

void CBackupRunPhases::SetFolderMetadata(RunState& run) {
    vm::SetFolderMetadata(run, Mapping(run));
}

void CBackupRunPhases::WriteLog(RunState& run) {
    const RunLogResult written = WriteRunLog(run, logEnvironment_);
    std::lock_guard guard(logLock_);
    logFilePath_ = written.Written() ? written.path : std::string();
}

std::string CBackupRunPhases::LogFilePath() const {
    std::lock_guard guard(logLock_);
    return logFilePath_;
}

}  // namespace vm
