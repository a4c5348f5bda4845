#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ini_file.h"
#include "platform/volumes.h"

namespace vm {

class CSettings;

// The eight display options of the folder tree, as the program settings
// hold them: which drives show, which directories show, and how partially
// selected directories look.
struct FolderTreeOptions {
    int driveTypesToShow = 0x3F;     // CSettings::DriveType bits
    std::string drivesToIgnore;      // mount points separated by ';'
    bool showHiddenDirs = false;     // names beginning with '.'
    bool showSystemDirs = false;     // (no such directories here)
    bool showReparsePoints = false;  // symbolic links to directories
    bool partialItalic = true;
    bool partialColored = false;
    Color partialColor = 0x606060;  // red | green << 8 | blue << 16

    static FolderTreeOptions FromSettings(const CSettings& settings);

    bool operator==(const FolderTreeOptions&) const = default;

    // The CSettings::DriveType bit that governs a drive of this type; 0 for
    // file systems that are never offered as drives.
    static int DriveTypeBit(DriveType type);
    // Whether the tree lists the drive: its type is one to show and its
    // mount point is not among the drives to ignore.
    bool ShowsDrive(const MountedVolume& drive) const;
    // Whether a directory entry counts as a visible subdirectory. `attributes`
    // are attr:: bits; a symbolic link to a directory is a directory with
    // the reparse-point bit.
    bool ShowsDirectory(std::string_view name, bool isDirectory, std::uint32_t attributes) const;
};

// The text of a drive item: the mount point with the label in parentheses,
// or the mount point alone when the label is empty. The mount point is
// shown without its trailing separator, except for the root.
std::string DriveItemText(std::string_view mountPoint, std::string_view label);

}  // namespace vm
