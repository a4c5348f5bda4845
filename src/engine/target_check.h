#pragma once

#include <string>

#include "engine/target_changed_message.h"
#include "platform/directory_chain.h"

namespace vm {

class RunState;

// A run works in the target directory it checked at its start
// (RunState::targetIdentity), however the target's path leads later: a link
// put in its place, a directory moved there or a file system unmounted
// meanwhile must never take the copies or lose files to the cleanup. These
// decide on the directory itself; a target that is another directory now
// ends the run (RunState::LoseTarget). A run that took no identity checks
// nothing.

// Whether the run's target root path still leads to the checked directory.
bool TargetPathUnchanged(const RunState& run);
// The same; a target that changed ends the run.
bool TargetUnchanged(RunState& run);

// Opens `chain` at the target root, spelt `root` by the caller, only where it
// is the checked directory. Returns 0 or the system error code.
int OpenTargetChain(RunState& run, CDirectoryChain& chain, const std::string& root);

// Whether `directory`, opened by the target root's path, is the checked
// directory.
bool IsCheckedTarget(RunState& run, const CDirectoryHandle& directory);

// Passes on an error of opening the target root; a root that was not the
// checked directory (err::kDirectoryReplaced) ends the run.
int NoteTargetError(RunState& run, int error);

}  // namespace vm
