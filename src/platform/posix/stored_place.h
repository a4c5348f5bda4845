#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// One line of /proc/self/mountinfo: a mount of (a directory of) a file
// system somewhere in the directory tree.
struct MountRecord {
    std::uint64_t id = 0;
    std::uint64_t device = 0;  // the file system's device number
    std::string root;          // the file system's directory mounted, "/" for all of it
    std::string mountPoint;    // where it is mounted
    std::string type;          // the file system's type ("ext4", "autofs", ...)
};

// Every mount that the text of a mountinfo file lists, in its order.
std::vector<MountRecord> MountRecords(std::string_view mountInfo);

// The record of the mount `id` in the text of a mountinfo file, its escaped
// characters ("\040" for a space, ...) decoded.
std::optional<MountRecord> FindMountRecord(std::string_view mountInfo, std::uint64_t id);

// The text of this process's mountinfo file. Returns 0 or the system error
// code.
int ReadMountInfo(std::string& text);

// Where a directory is stored: its file system and its path inside that
// file system, whichever mount leads to it.
struct StoredPlace {
    std::uint64_t device = 0;
    std::string path;  // absolute, "/" for the file system's root, no trailing '/' otherwise
};

// The place of an open directory. Returns 0 or the system error code
// (ENOENT when the mount that holds it cannot be found).
int StoredPlaceOf(int directoryFd, StoredPlace& place);

// The path of `inner` below `outer` in their file system, ending in '/'
// ("a/b/"), or "" when they are the same directory; nothing when `inner`
// lies elsewhere.
std::optional<std::string> PathBelow(const StoredPlace& inner, const StoredPlace& outer);

}  // namespace vm
