/*
 * Places a directory on the mounted file system that holds it. The path is resolved and its mount
 * point found. The part below that mount point is cut off, and the volume label is looked up among
 * the listed mounts. DirectoryBelow does the cutting; LocateOnDrive uses it with the native style.
 */
#include "presentation/job_settings/drive_directory.h"

#include "platform/directory_identity.h"
#include "platform/program_paths.h"
#include "platform/volumes.h"

namespace vm {

std::string DirectoryBelow(const std::string& root, const std::string& directory, PathStyle style) {
    if (root.empty() || !PathStartsWith(directory, root, style))
        return {};
    // Example: root "/media/usb/" and "/media/usb/photos/" give "photos/". The loop below strips
    // any extra leading separators, so "/media/usb//photos/" gives the same result.
    std::string below = directory.substr(root.size());
    while (!below.empty() && style.IsSeparator(below.front()))
        below.erase(0, 1);
    if (!below.empty() && !style.IsSeparator(below.back()))
        below += style.separator;
    return below;
}

DriveDirectory LocateOnDrive(const std::string& directory) {
    DriveDirectory result;
    std::string path = CanonicalPath(directory);
    if (path.empty())
        return result;
    const char separator = PathStyle::Native().separator;
    // DirectoryBelow expects the directory to end in the separator, like the root, so one is added
    // here.
    if (path.back() != separator)
        path += separator;
    result.driveRoot = MountPointOf(path);
    if (result.driveRoot.empty())
        return result;
    result.below = DirectoryBelow(result.driveRoot, path);
    // Only the first mount whose mount point equals the root is asked for its label. A failed read
    // leaves the label empty.
    for (const MountedVolume& volume : ListMounts()) {
        if (volume.mountPoint != result.driveRoot)
            continue;
        std::string label;
        if (ReadVolumeLabel(volume, label))
            result.label = std::move(label);
        break;
    }
    return result;
}

std::string ProgramDriveRoot() {
    return MountPointOf(ProgramDirectory());
}

}  // namespace vm
