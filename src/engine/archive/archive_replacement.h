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
//          R = ".A.vmold" (a copy where the file system has no hard links,
//          made under a temporary name first), and the directory is
//          flushed, before 7-Zip may remove A. A new archive gets the
//          marker N = ".A.vmnew" instead, a file that names A, written to
//          the disk.
//   Finish (7-Zip has ended, so an A it renamed into place is complete):
//          A, when there, is flushed with its directory; then the R or N
//          that Begin made is removed (R renamed back when A is missing).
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
//   A.tmp, A.tmp1, ...       7-Zip's unfinished work (or a new archive
//   and A.tmp.tmp, ...       written in A's place, and 7-Zip's work on
//                            it): removed.
//
// Any name can also be a source directory's, and so the name of its copy
// beside the archive. Only what has the form of a leftover counts as one:
// a regular file (never a directory or a link), for R one that begins as
// an archive of A's format does, for N one that holds exactly what Begin
// writes into it (an empty N of earlier versions is not trusted, as any
// empty file may carry that name). When Begin finds the name of R or N
// taken by something else, the update goes on without it.

// What Begin made, for Finish.
struct ArchiveUpdate {
    bool recovery = false;
    bool marker = false;
};

// Before an add or delete command on `archivePath`. Clears leftovers of
// earlier updates first.
ArchiveUpdate BeginArchiveUpdate(const std::string& archivePath);

// After the command ended, however it ended. The command must have named
// the archive's directory as its work directory.
void FinishArchiveUpdate(const std::string& archivePath, const ArchiveUpdate& update);

// An archive that is written anew in place of `archivePath`, without
// opening the old one: 7-Zip writes it under the name this returns (the
// first free of "A.tmp", "A.tmp1", ..., after leftovers are cleared), which
// a crash leaves as a leftover of A. Then FinishArchiveRebuild, with
// `complete` when 7-Zip succeeded: the new archive is flushed and renamed
// over A; otherwise it is removed and A stays. Returns 0 or the system
// error code of putting it in place.
std::string BeginArchiveRebuild(const std::string& archivePath);
int FinishArchiveRebuild(const std::string& archivePath, const std::string& newPath, bool complete);

// Brings an archive whose update was cut off back to a complete state and
// removes the leftovers (see above). Cheap when there are none.
void RecoverArchive(const std::string& archivePath);

// The name of the archive a leftover of an update belongs to ("a.zip" for
// ".a.zip.vmold", "a.zip.tmp1" or "a.zip.tmp.tmp"), or empty when `name` is
// no such name.
std::string ArchiveOfLeftover(std::string_view name);

// The same for the entry `name` of `directory` (ending in the separator),
// judged by its form too: empty unless it is a leftover that Recover puts
// right.
std::string ArchiveOfLeftoverFile(const std::string& directory, std::string_view name);

}  // namespace vm
