// The parts of the volume queries that are the same on every system.

#include "platform/volumes.h"

#include "platform/drives_to_ignore.h"

namespace vm {

std::string FindDriveByLabel(const std::string& label, std::string_view drivesToIgnore) {
    if (label.empty())
        return {};
    for (const MountedVolume& drive : ListDrives()) {
        const bool ignored = IsDriveIgnored(drivesToIgnore, drive.mountPoint);
        std::string driveLabel;
        if (!ignored && ReadVolumeLabel(drive, driveLabel) && driveLabel == label)
            return drive.mountPoint;
    }
    return {};
}

}  // namespace vm
