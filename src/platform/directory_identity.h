#pragma once

#include <string>

namespace vm {

// Questions about where directories really are, decided on the directories
// themselves (device and inode), not on how their paths are written:
// symbolic links, "..", doubled and trailing separators cannot mislead them.

// Whether the directory `inner` is the directory `outer` or lies somewhere
// below it. False when either cannot be opened.
bool IsDirectoryAtOrBelow(const std::string& inner, const std::string& outer);

// Whether two paths name the same existing directory.
bool IsSameDirectory(const std::string& a, const std::string& b);

// The absolute path without symbolic links, "." and ".." of the longest
// existing leading part of `path`, followed by the rest as written; ends in
// the separator when `path` does. Empty for a relative path.
std::string CanonicalPath(const std::string& path);

}  // namespace vm
