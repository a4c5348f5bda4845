#pragma once

#include <string>

namespace vm {

// Steps of replacing a file so that a crash or a power loss at any moment
// leaves either the old or the new file. Each returns 0 or the system error
// code.

// Gives the regular file `from` the second name `to` (a hard link); where
// the file system has no hard links, `to` becomes a copy, written to the
// disk. `to` must not exist.
int LinkOrCopyFile(const std::string& from, const std::string& to);

// Writes a file's data to the disk.
int FlushFile(const std::string& path);

// Writes a directory's entries (names created, renamed or removed in it) to
// the disk.
int FlushDirectory(const std::string& path);

// Whether two paths name the same file (two hard links of one file); false
// when either cannot be queried.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace vm
