/*
 * Compares the run's target directory with the identity taken at the start of the run, either by
 * resolving the root path again or by asking an opened handle; a mismatch calls
 * RunState::LoseTarget.
 */
#include "engine/target_check.h"

#include "base/string_table.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "platform/error_codes.h"

namespace vm {

bool TargetPathUnchanged(const RunState& run) {
    if (!run.targetIdentity.Known())
        return true;
    DirectoryId now;
    // A failed lookup of the path counts as changed, as does a different identity.
    return PathDirectoryIdentity(ToLongPath(run.targetRoot), now) == 0 && now == run.targetIdentity;
}

bool TargetUnchanged(RunState& run) {
    // Once the target is lost it stays lost, and the path is not looked up again.
    if (run.TargetLost())
        return false;
    if (TargetPathUnchanged(run))
        return true;
    run.LoseTarget();
    return false;
}

int OpenTargetChain(RunState& run, CDirectoryChain& chain, const std::string& root) {
    return NoteTargetError(run, chain.Open(root, run.targetIdentity));
}

bool IsCheckedTarget(RunState& run, const CDirectoryHandle& directory) {
    if (!run.targetIdentity.Known())
        return true;
    DirectoryId opened;
    // The identity comes from the opened handle, not the path, so it describes the directory that
    // will actually be used.
    if (DirectoryIdentity(directory, opened) == 0 && opened == run.targetIdentity)
        return true;
    run.LoseTarget();
    return false;
}

int NoteTargetError(RunState& run, int error) {
    // Other errors pass through without ending the run.
    if (error == err::kDirectoryReplaced)
        run.LoseTarget();
    return error;
}

}  // namespace vm
