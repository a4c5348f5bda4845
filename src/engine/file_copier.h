#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/copy_batch.h"
#include "platform/file_copy.h"

namespace vm {

class CTargetMapping;
class RunState;

// The copy routine: writes the copy of `source` (in the form the file
// services take) for the target `name` in the open `directory` into
// `batch`, which puts it in place at its next commit. When that is refused
// with "access denied" while a target exists, the target's read-only
// attribute is cleared and the copy tried once more without the decryption
// permission; that attempt's result is the result. Returns 0 or the system
// error code (err::kCancelled when the progress callback stopped it). The
// target keeps what the copy gives it; no time or attribute setting
// follows.
int AddBackupCopy(CCopyBatch& batch, std::size_t tag, const std::string& source,
                  const SharedDirectory& directory, std::string_view name, bool allowDecryption,
                  const CopyProgressCallback& progress);

// Creates the target folder of every FolderList entry, which reproduces
// empty source folders, and removes from each the temporary files that an
// interrupted copy left there. Compressed jobs create the directory that
// holds each folder's archive instead. The folders are created level by
// level from the target root without following a symbolic link: a link
// where a folder belongs is replaced by the folder. Failures are ignored:
// the copies into a folder that is missing fail one by one. Waits while
// paused and leaves when stopped.
void CreateTargetFolders(RunState& run, const CTargetMapping& mapping);

// The copy phase: creates the target folders (unless stopped), recounts
// CopyList, which the confirmation may have shortened, and copies every
// entry, recording each one's result. A failed copy sets the run's result to
// 1 and the next file follows; a stop leaves the remaining entries with
// err::kCancelled. Each copy is written into its directory below the target
// root, reached as CreateTargetFolders reaches it (never through a link). A
// symbolic link is copied as a link with the same text, put in place as a
// file copy is.
// Copies are put in place in batches: a copy whose flush or rename fails
// after it was counted as copied is counted again as failed. Posts progress
// from 0 to 100, a percentage only when it changes. (Status 223 is posted by
// the caller.)
//
// `writeList` writes CopyList in place of the plain copies (compressed jobs
// pack it into their archives); it is called once the list is counted and
// the copy start is set, and before progress 100 is posted.
using CopyListWriter = std::function<void(RunState& run)>;
void CopyFiles(RunState& run, const CTargetMapping& mapping, const CopyListWriter& writeList = {});

// The percentage `part` is of `whole` (integer division); 0 when either
// is 0.
int PercentOf(std::int64_t part, std::int64_t whole);

}  // namespace vm
