#pragma once

#include <mutex>
#include <string>

#include "app/run_action_executor.h"
#include "engine/archive/archive_phases.h"
#include "engine/archive/seven_zip_engine.h"
#include "engine/scan_phases.h"
#include "engine/target_mapping.h"
#include "log/log_environment.h"
#include "platform/target_lock.h"

namespace vm {

class CSettings;

// Every phase of a backup run, composed from the engine, the archives, the
// log writer and the actions. The GUI's run window and the console runner
// both run jobs through it.
class CBackupRunPhases : public CScanPhases {
public:
    explicit CBackupRunPhases(const CSettings& settings);

    void PrepareRun(RunState& run) override;
    // Resolves the target, leaves the target and the log directory out of
    // the source scan where they lie inside an include directory, and takes
    // the target's lock (waiting while another run holds it) on the very
    // directory that was checked.
    int ResolveTarget(RunState& run) override;

    void ExecuteAction(RunState& run, const CAction& action) override;

    void CheckFiles(RunState& run) override;
    void CopyFiles(RunState& run) override;
    void ScanTarget(RunState& run) override;
    void DeleteFiles(RunState& run) override;
    void SetFolderMetadata(RunState& run) override;
    void WriteLog(RunState& run) override;
    void DestroyPackers(RunState& run) override;
    void ReleaseTarget(RunState& run) override;

    // The log file of the run; empty until the log has been written, or
    // when the run writes none.
    std::string LogFilePath() const;

private:
    // The mapping of the resolved target, built once per run.
    const CTargetMapping& Mapping(const RunState& run);
    void ExcludeRunDirectories(RunState& run) const;
    // Returns 0, or the target error when the lock holds another directory
    // than the one checked.
    int LockTarget(RunState& run);

    LogEnvironment logEnvironment_;
    CTargetLock targetLock_;
    CTargetMapping mapping_;
    bool mappingReady_ = false;

    // Compressed jobs: the 7-Zip program and the archive phases over it.
    CSevenZipEngine archiveEngine_;
    CArchivePhases archivePhases_{archiveEngine_};

    mutable std::mutex logLock_;
    std::string logFilePath_;  // guarded by logLock_

    CRunActionExecutor actionExecutor_{archiveEngine_};
};

}  // namespace vm
