#include "engine/archive/archive_phases.h"

#include <string>

#include "engine/archive/archive_checker.h"
#include "engine/archive/archive_cleanup.h"
#include "engine/archive/archive_copier.h"
#include "engine/archive/archive_list.h"
#include "engine/archive/archive_progress.h"
#include "engine/archive/archive_replacement.h"
#include "engine/file_copier.h"
#include "engine/file_deleter.h"
#include "engine/run_state.h"
#include "engine/target_check.h"

namespace vm {

void CArchivePhases::PrepareRun(RunState& run) {
    InstallArchiveProgress(engine_, run);
}

void CArchivePhases::CheckFiles(RunState& run, const CTargetMapping& mapping) {
    CheckArchiveFiles(run, mapping, engine_);
}

void CArchivePhases::CopyFiles(RunState& run, const CTargetMapping& mapping) {
    vm::CopyFiles(run, mapping, [](RunState& r) { PackCopyList(r); });
}

void CArchivePhases::ScanTarget(RunState& run, const CTargetMapping& mapping,
                                const TargetFileKeeper& keep) {
    OpenRunArchives(run, mapping, engine_);
    if (run.IsStopped())
        return;
    // Leftovers of an archive update that a crash cut off are no copies.
    // The run's own archives were put right when they were listed; those
    // of archives outside the run are put right here. What merely carries
    // such a name is judged like any other file.
    const TargetFileKeeper keepArchives = [&](std::string_view directory, std::string_view name) {
        const std::string archive = ArchiveOfLeftoverFile(std::string(directory), name);
        if (!archive.empty()) {
            if (TargetUnchanged(run))
                RecoverArchive(std::string(directory) + archive);
            return true;
        }
        return KeepArchiveOutsideRun(run, mapping, engine_, directory, name) ||
               (keep && keep(directory, name));
    };
    vm::ScanTarget(run, mapping, keepArchives);
    if (!run.IsStopped())
        ScanArchiveMembers(run, mapping);
}

void CArchivePhases::DeleteFiles(RunState& run) {
    vm::DeleteFiles(run, MarkArchiveMember);
    DeleteArchiveMembers(run);
}

void CArchivePhases::DestroyPackers(RunState& run) {
    vm::DestroyPackers(run);
}

}  // namespace vm
