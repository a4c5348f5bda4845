#pragma once

#include <string>

#include "platform/path_style.h"

namespace vm {

// The part of `directory` below `root` as the target settings store it:
// without a leading separator and ending in one, empty for the root itself.
// Both paths are compared as written and must end in the separator; empty
// too when `directory` does not lie below `root`.
std::string DirectoryBelow(const std::string& root, const std::string& directory,
                           PathStyle style = PathStyle::Native());

// Where a chosen directory lies: the drive (mounted file system) holding it
// and its place there.
struct DriveDirectory {
    std::string driveRoot;  // the drive's root, ending in the separator; empty when unknown
    std::string below;      // DirectoryBelow(driveRoot, directory)
    std::string label;      // the drive's volume label; empty when it has none
};

// Locates an existing directory on its drive. Symbolic links are resolved
// first, so a directory reached through a link is placed on the drive that
// really holds it.
DriveDirectory LocateOnDrive(const std::string& directory);

// The root of the drive the program file lies on, ending in the separator.
std::string ProgramDriveRoot();

}  // namespace vm
