#pragma once

#include <cstdint>

namespace vm {

class CFilePacker;
class RunState;
struct ArchiveSettings;

// Puts every CopyList entry that belongs to an archive on its packer's
// add-list, which presets the packer's result to "Aborted by user".
void QueueCopyList(RunState& run);

// Writes one archive of the copy phase: when it has files to add, or must
// be rewritten for its header encryption, the packer updates it with one
// add command and lists it again. Every queued file's CopyList entry gets
// its result (from the failures, or from the add result, where warnings
// alone count as success for the files not among the failures), the copied
// and processed counters grow and the run's percentage moves past the
// archive. `bytesToCopy` is the run's BytesToCopy.
void PackArchive(RunState& run, CFilePacker& packer, const ArchiveSettings& settings,
                 std::int64_t bytesToCopy);

// The copy phase of a compressed job, in place of the plain copies: queues
// CopyList and packs each archive of ArchiveList in order. Waits while
// paused between archives and leaves when stopped; the files of archives
// not packed keep their "never processed" result.
void PackCopyList(RunState& run);

}  // namespace vm
