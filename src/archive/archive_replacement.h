#pragma once

#include <string>
#include <string_view>

namespace vm {

// Keeps an archive whole while 7-Zip rewrites it, whatever moment a crash,
// a kill or a power loss strikes.
//
// Given the work directory (the archive's own), 7-Zip writes an archive A to
// "A.tmp" (or "A.tmp1", ... when that name is taken), removes an old A and
// renames the new file to A, without writing anything to the disk. So
// around each command that writes an archive:
//
//   Begin: an existing A gets a second name, the recovery link
//          R = ".A.vmold" (a copy where the file system has no hard links),
//          and the directory is flushed, before 7-Zip may remove A. A new
//          archive gets the empty marker N = ".A.vmnew" instead.
//   Finish (7-Zip has ended, so an A it renamed into place is complete):
//          A, when there, is flushed with its directory; then R and N are
//          removed (R renamed back when A is missing).
//
// The states a crash can leave, and what Recover makes of them:
//
//   R and A are one file     7-Zip had not replaced A: R goes.
//   R, no A                  7-Zip stopped between removing A and renaming
//                            the new archive: R is renamed back to A.
//   R and another A          7-Zip renamed the new archive into place, but
//                            it was never flushed and may hold anything
//                            after a power loss: R is renamed over A (the
//                            old archive, which was flushed when it was
//                            written). With a copy for R this state also
//                            stands for "A not yet replaced"; the rename
//                            then changes nothing.
//   N (A or none)            A new archive was being written: an A that
//                            is there was never flushed, so A and N go.
//   A.tmp, A.tmp1, ...       7-Zip's unfinished work: removed.
//
// The next run then finds the old archive, or none where there was none,
// and packs what the lost update held again. Leftover names are hidden and
// never archives, so nothing takes them for copies or members.

// Before an add or delete command on `archivePath`. Clears leftovers of
// earlier updates first.
void BeginArchiveUpdate(const std::string& archivePath);

// After the command ended, however it ended. The command must have named
// the archive's directory as its work directory.
void FinishArchiveUpdate(const std::string& archivePath);

// Brings an archive whose update was cut off back to a complete state and
// removes the leftovers (see above). Cheap when there are none.
void RecoverArchive(const std::string& archivePath);

// The name of the archive a leftover of an update belongs to ("a.zip" for
// ".a.zip.vmold" or "a.zip.tmp1"), or empty when `name` is no such leftover.
std::string ArchiveOfLeftover(std::string_view name);

}  // namespace vm
