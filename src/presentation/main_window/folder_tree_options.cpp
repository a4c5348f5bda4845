/*
 * Turns the folder-tree settings into a FolderTreeOptions value, then uses that value to decide
 * which drives and directory entries the tree lists and what text a drive item shows. FromSettings
 * copies each setting into a field. ShowsDrive and ShowsDirectory read only those copied fields,
 * so a value taken earlier keeps its options after the settings change.
 */
#include "presentation/main_window/folder_tree_options.h"

#include "platform/drives_to_ignore.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "settings/settings.h"

namespace vm {

FolderTreeOptions FolderTreeOptions::FromSettings(const CSettings& settings) {
    FolderTreeOptions options;
    options.driveTypesToShow = settings.DriveTypesToShow();
    options.drivesToIgnore = settings.DrivesToIgnore();
    options.showHiddenDirs = settings.ShowHiddenDir();
    options.showSystemDirs = settings.ShowSystemDir();
    options.showReparsePoints = settings.ShowReparsePoints();
    options.partialItalic = settings.PartSelDirItalic();
    options.partialColored = settings.PartSelDirColored();
    options.partialColor = settings.PartSelDirColor();
    return options;
}

// Maps the volume type onto its settings bit. kNone gives 0, which ShowsDrive treats as "never
// shown" whatever the mask holds.
int FolderTreeOptions::DriveTypeBit(DriveType type) {
    switch (type) {
        case DriveType::kRemovable:
            return CSettings::kRemovable;
        case DriveType::kFixed:
            return CSettings::kFixed;
        case DriveType::kNetwork:
            return CSettings::kNetwork;
        case DriveType::kOptical:
            return CSettings::kOptical;
        case DriveType::kRamDisk:
            return CSettings::kRamDisk;
        case DriveType::kNone:
            break;
    }
    return 0;
}

bool FolderTreeOptions::ShowsDrive(const MountedVolume& drive) const {
    // A zero bit rejects the drive before the mask is tested, so even a mask with every bit set
    // hides volumes of type kNone.
    const int bit = DriveTypeBit(drive.type);
    return bit != 0 && (driveTypesToShow & bit) != 0 &&
           !IsDriveIgnored(drivesToIgnore, drive.mountPoint);
}

bool FolderTreeOptions::ShowsDirectory(std::string_view name, bool isDirectory,
                                       std::uint32_t attributes) const {
    // Non-directories, empty names and the "." and ".." entries never show. After that, each
    // attribute bit hides the entry only while its option is off, so a directory that is both
    // hidden and system needs both options on.
    if (!isDirectory || name.empty() || name == "." || name == "..")
        return false;
    if ((attributes & attr::kHidden) != 0 && !showHiddenDirs)
        return false;
    if ((attributes & attr::kSystem) != 0 && !showSystemDirs)
        return false;
    if ((attributes & attr::kReparsePoint) != 0 && !showReparsePoints)
        return false;
    return true;
}

std::string DriveItemText(std::string_view mountPoint, std::string_view label) {
    std::string name(mountPoint);
    // Trailing separators are stripped, but the first character always stays. With '/' as the
    // separator, "/" stays "/" and "/mnt/usb/" becomes "/mnt/usb".
    while (name.size() > 1 && PathStyle::Native().IsSeparator(name.back()))
        name.pop_back();
    if (label.empty())
        return name;
    // For example, mount point "/mnt/usb" with label "Data" gives "/mnt/usb (Data)".
    return name + " (" + std::string(label) + ")";
}

}  // namespace vm
