#pragma once

#include <string>
#include <string_view>

namespace vm {

class CArchiveEngine;
class CTargetMapping;
class RunState;
struct ENTRY;

// The cleanup of a compressed job's target, next to the target scan and the
// deletion of plain files.

// Whether the target file `name` in the target directory `directory` is an
// archive outside the run that stays as a whole: in the cleanup mode that
// removes only copies of deleted files, an archive of a source directory
// that still exists (but is excluded, or no longer part of the job) stays,
// as the copies of its files would. Such an archive is listed and added to
// ArchiveList, so that its members whose sources are gone are removed like
// those of the run's archives.
bool KeepArchiveOutsideRun(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine,
                           std::string_view directory, std::string_view name);

// After the directory scan: every member of the run's archives whose
// source is gone (or, with "Cleanup all files that do not match", is not
// in the backup set) becomes a DeleteList entry with its archive's packer,
// its path the member's place in the target (the archive's directory
// followed by the member name). Members whose source drive does not answer
// or whose copy lies in a protected area stay. Waits while paused and
// leaves when stopped.
void ScanArchiveMembers(RunState& run, const CTargetMapping& mapping);

// The deletion of a DeleteList entry of an archive member: marks the member
// in its packer, to be deleted with the archive's other marked members.
void MarkArchiveMember(const ENTRY& entry);

// After the plain files and directories are deleted: each archive with
// marked members deletes them with one command and is listed again, then
// every member entry of DeleteList gets its result. A member the new
// listing no longer holds counts as deleted; one it still holds (or any,
// when the new listing failed after a failed deletion) gets the packer's
// code for it and makes the run's result "errors". Waits while paused and
// leaves when stopped.
void DeleteArchiveMembers(RunState& run);

}  // namespace vm
