#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Kinds of drive, numbered as the Windows drive types. kNone marks a mounted
// file system that is not offered as a drive at all.
enum class DriveType : int {
    kNone = 0,
    kRemovable = 2,
    kFixed = 3,
    kNetwork = 4,
    kOptical = 5,
    kRamDisk = 6,
};

// One mounted file system: the POSIX counterpart of a drive.
struct MountedVolume {
    std::string mountPoint;  // ends in '/'
    std::string source;      // device or remote source as the mount table names it
    std::string fsType;
    DriveType type = DriveType::kNone;
};

// Every mounted file system in the order of the mount table. A mount point
// mounted over again appears once, with the file system now visible there,
// at the place of its first mount.
std::vector<MountedVolume> ListMounts();
// The mounted file systems that count as drives (type other than kNone).
std::vector<MountedVolume> ListDrives();

// The drive type of a mounted file system from its type, its mount point and
// the block device it lives on (if any).
DriveType ClassifyMount(std::string_view fsType, std::string_view mountPoint, bool onBlockDevice,
                        bool removable);

// Reads the file system label. Returns false when the volume does not answer
// (a disconnected network share, a vanished device); a volume without a
// label gives true and an empty label.
bool ReadVolumeLabel(const MountedVolume& volume, std::string& label);

// The mount point (with trailing '/') of the first drive whose label equals
// `label` exactly, skipping drives whose mount point is one of the
// ';'-separated `drivesToIgnore`. Empty when none carries the label.
std::string FindDriveByLabel(const std::string& label, std::string_view drivesToIgnore);

// The mount points (with trailing '/') that the mount table file (fstab)
// lists but where nothing is mounted now: the places of drives that are not
// attached. What lies there is an empty directory or the file system below,
// never the drive's files.
std::vector<std::string> UnmountedMountPoints();
// The unmounted mount point (see above) that `path` lies at or below, taken
// as written; empty when there is none.
std::string UnmountedMountPointOf(const std::string& path,
                                  const std::vector<std::string>& unmounted);

// What tells one file system from another, for recognising the drive a
// target lay on.
struct VolumeIdentity {
    std::string mountPoint;  // ends in the separator
    // The file system's UUID (POSIX, libblkid) or the volume's GUID path
    // (Windows); empty where there is none (tmpfs, network shares).
    std::string uuid;
    std::string fsType;
    std::string source;  // device or remote source as the mount table names it
    // The device number "major:minor" (POSIX); it tells apart file systems
    // without a UUID, whose mounts each get a number of their own.
    std::string device;
    std::string label;
};

// The file system that holds `path`: the one of its longest existing
// leading part, with symbolic links resolved. False when it cannot be told.
bool ReadVolumeIdentity(const std::string& path, VolumeIdentity& identity);

// The mount point holding an absolute path, taken as written (symbolic links
// are not resolved), with trailing '/'. Empty for a relative path.
std::string MountPointOf(const std::string& path);

}  // namespace vm
