#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vm {

// Questions about where directories really are, decided on the directories
// themselves (device and inode) and on where their file systems store them,
// not on how their paths are written: symbolic links, "..", doubled and
// trailing separators and bind mounts cannot mislead them.

// Whether the directory `inner` is the directory `outer` or lies somewhere
// below it. False when either cannot be opened.
bool IsDirectoryAtOrBelow(const std::string& inner, const std::string& outer);

// Where the directory `inner` is stored below the directory `outer`, on the
// file system itself, whichever mounts lead to each: its path below
// `outer` there, ending in the separator ("a/b/"), or "" for the same
// directory. Nothing when `inner` is stored elsewhere, or either cannot be
// opened or its place in its file system cannot be told. Two mounts of one
// file system (a bind mount of a subdirectory, one device mounted twice)
// show one tree at several places, which the walk of IsDirectoryAtOrBelow
// cannot see: a mount's ".." leaves its file system.
std::optional<std::string> StoredPathBelow(const std::string& inner, const std::string& outer);

// The directories strictly below the directory `dir` on which another file
// system, or another place of one, is mounted: walks of the tree below `dir`
// that cross mounts lead through them to wherever they lead. Absolute paths
// ending in the separator; empty when `dir` cannot be opened or the mounts
// cannot be read. Windows lists none.
std::vector<std::string> MountPointsBelow(const std::string& dir);

// Whether two paths name the same existing directory.
bool IsSameDirectory(const std::string& a, const std::string& b);

// The absolute path without symbolic links, "." and ".." of the longest
// existing leading part of `path`, followed by the rest as written; ends in
// the separator when `path` does. Empty for a relative path.
std::string CanonicalPath(const std::string& path);

}  // namespace vm
