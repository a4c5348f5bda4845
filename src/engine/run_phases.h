#pragma once

#include "job/action.h"
#include "job/action_condition.h"

namespace vm {

class RunState;

// The work of each phase of a run, called by the run controller's worker in
// its fixed order. The controller posts each phase's status text before the
// call and decides from the stop flag and the confirmation answers which
// phases run; a phase does its own loop work: waiting while paused (
// RunState::WaitWhilePaused), leaving when stopped, the current directory,
// the counters, the per-file results and its progress messages.
//
// Every default does nothing, so a run walks through the phases that exist.
class RunPhases {
public:
    virtual ~RunPhases() = default;

    // At window start, before the threads run: install and enable the
    // archive engine's progress callback.
    virtual void PrepareRun(RunState& /*run*/) {}

    // Executes one pre- or post-backup action.
    virtual void ExecuteAction(RunState& /*run*/, const CAction& /*action*/) {}
    // True when a post-backup action with this condition runs after a run
    // with this result code.
    virtual bool ConditionAccepts(const CActionCondition& condition, int resultCode) {
        return condition.Test(resultCode);
    }

    // Resolves and checks TargetRoot (and CommonDirectory). Returns the
    // result code: 0, or 2 to 7 for a target problem.
    virtual int ResolveTarget(RunState& /*run*/) { return 0; }
    // Fills BackupSet, FolderList and AccessErrorList with the total
    // counters, and sets source-scan-complete when not stopped.
    // (Status 220 is posted before.)
    virtual void ScanSources(RunState& /*run*/) {}
    // Classifies the backup set into CopyList; sets check-complete when not
    // stopped. (Status 222 is posted before.)
    virtual void CheckFiles(RunState& /*run*/) {}
    // Creates the target folders and copies CopyList, posting progress from
    // 0 up to 100. (Status 223 is posted before.)
    virtual void CopyFiles(RunState& /*run*/) {}
    // Fills DeleteList and DirDeleteList. (Status 221 and progress 0 are
    // posted before; the controller sets cleanup-scan-complete.)
    virtual void ScanTarget(RunState& /*run*/) {}
    // Deletes DeleteList and DirDeleteList. (Status 224 is posted before
    // and progress 100 after.)
    virtual void DeleteFiles(RunState& /*run*/) {}
    // Sets the attributes and times of the target folders. (Status 225 is
    // posted before.)
    virtual void SetFolderMetadata(RunState& /*run*/) {}
    // Writes the run's log file. (Status 226 is posted before, except for a
    // run that ends at the target resolution.)
    virtual void WriteLog(RunState& /*run*/) {}
    // Compressed jobs: destroys every packer of ArchiveList.
    virtual void DestroyPackers(RunState& /*run*/) {}
    // The run is done with its target (after the log, before the
    // post-backup actions, which may start another run on it): gives up
    // what ResolveTarget holds.
    virtual void ReleaseTarget(RunState& /*run*/) {}
};

}  // namespace vm
