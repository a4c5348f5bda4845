#pragma once

#include "engine/target_scanner.h"

namespace vm {

class CArchiveEngine;
class CTargetMapping;
class RunState;

// The phases of a compressed job's run that differ from a plain job's:
// files are compared with archive members, packed with one add command per
// archive, and members are cleaned up with one delete command per archive.
// The archives' packers live in the run's ArchiveList from the check phase
// (or, in a run without one, from the target scan) until DestroyPackers.
class CArchivePhases {
public:
    // The engine must outlive the object.
    explicit CArchivePhases(CArchiveEngine& engine) : engine_(engine) {}

    // At run start: the engine reports its progress to this run.
    void PrepareRun(RunState& run);
    void CheckFiles(RunState& run, const CTargetMapping& mapping);
    void CopyFiles(RunState& run, const CTargetMapping& mapping);
    // Opens the archives of the backup set first, so that the scan knows
    // the job's own archives even when the run did not check for outdated
    // files, then scans the directories and the archives' members.
    void ScanTarget(RunState& run, const CTargetMapping& mapping, const TargetFileKeeper& keep);
    void DeleteFiles(RunState& run);
    void DestroyPackers(RunState& run);

private:
    CArchiveEngine& engine_;
};

}  // namespace vm
