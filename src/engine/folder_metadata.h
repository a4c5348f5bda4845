#pragma once

#include <cstdint>
#include <string>

#include "engine/folder_array.h"
#include "platform/file_system.h"

namespace vm {

class CTargetMapping;
class RunState;

// The permission bits a target folder takes over from its source folder:
// the read, write and execute bits, with the owner always allowed to read,
// write and enter it. Without owner write permission a folder takes no new
// files, so a read-only source folder would make every later run fail in its
// copy; on Windows a folder's read-only attribute never kept files out
// either. The sticky bit is taken over: a folder others may write to keeps
// them from replacing the copies in it. Set-user-ID and set-group-ID are
// not, as for files. A folder is never writable for more users than its
// source folder is.
std::uint32_t TargetFolderMode(std::uint32_t sourceMode);

// Whether the folder phase gives the target copy of this source folder its
// metadata. Not for a root (it has no copy of its own), the top target
// directory of a tree (the drive directory, or the target root itself),
// nor, in compressed jobs with a directory level, folders that exist only
// inside archives.
bool HasOwnTargetFolder(const CFolderInfo& source, const CTargetMapping& mapping);

// Gives the target folder `targetPath` the streams (extended attributes),
// times and permissions of the source folder's record: target streams the
// source lacks are removed, every source stream is written, and when
// anything differs the times and permissions are set. Failures are silent:
// a stream that cannot be read or written is skipped, and nothing but the
// streams is touched when either folder's attributes are unknown.
void SynchroniseFolder(const CFolderInfo& source, const std::string& targetPath);
// The same for a target folder held open by `target`.
void SynchroniseFolder(const CFolderInfo& source, const CDirectoryHandle& target,
                       const std::string& targetPath);

// The folder phase: synchronises the target folders from the last FolderList
// entry to the first, so that a folder's times are set after everything
// below it has been written. Waits while paused and leaves when stopped.
// (Status 225 is posted by the caller.)
void SetFolderMetadata(RunState& run, const CTargetMapping& mapping);

}  // namespace vm
