#include "platform/volumes.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/directory_identity.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

// How mounted file systems become drives:
// - Kernel and device interfaces (anything at or below /proc, /sys, /dev)
//   and the runtime state below /run kept in memory are never drives.
// - tmpfs and ramfs are RAM disks.
// - File systems that reach another machine (or the host of a virtual
//   machine) are network drives; optical media formats are optical drives.
// - squashfs images (snaps, live systems) are read-only software images,
//   not drives.
// - A file system on a block device is removable when sysfs marks its disk
//   removable, fixed otherwise.
// - A few local file systems have no single block device of their own
//   (overlay roots of containers, ZFS datasets); they are fixed.
// - Everything else without a block device (proc, sysfs, cgroup, devpts,
//   autofs triggers, desktop FUSE helpers such as fuse.portal ...) is a
//   pseudo file system and never a drive.
constexpr std::string_view kSystemTrees[] = {"/proc", "/sys", "/dev"};
constexpr std::string_view kRamTypes[] = {"tmpfs", "ramfs"};
constexpr std::string_view kNetworkTypes[] = {
    "nfs",       "nfs4",         "cifs",      "smb3",           "smbfs",         "ncpfs",
    "sshfs",     "fuse.sshfs",   "9p",        "virtiofs",       "vboxsf",        "afs",
    "ceph",      "fuse.ceph",    "glusterfs", "fuse.glusterfs", "lustre",        "fuse.rclone",
    "fuse.s3fs", "fuse.gcsfuse", "davfs",     "fuse.davfs2",    "fuse.curlftpfs"};
constexpr std::string_view kOpticalTypes[] = {"iso9660", "udf"};
constexpr std::string_view kImageTypes[] = {"squashfs"};
constexpr std::string_view kLocalWithoutDevice[] = {"overlay", "zfs", "bcachefs"};

template <size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view value) {
    return std::ranges::find(list, value) != std::end(list);
}

bool IsAtOrBelow(std::string_view path, std::string_view dir) {
    return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// The block device a mount lives on: its source when that is a device node,
// else the device number of the mount table when sysfs knows it as a block
// device (the node may be missing, as inside containers).
bool FindBlockDevice(const std::string& source, dev_t mountDevice, dev_t& device) {
    struct stat st {};
    if (!source.empty() && source.front() == '/' && stat(source.c_str(), &st) == 0 &&
        S_ISBLK(st.st_mode)) {
        device = st.st_rdev;
        return true;
    }
    if (major(mountDevice) == 0)
        return false;  // anonymous device of a virtual file system
    const std::string sysPath = "/sys/dev/block/" + std::to_string(major(mountDevice)) + ":" +
                                std::to_string(minor(mountDevice));
    if (access(sysPath.c_str(), F_OK) != 0)
        return false;
    device = mountDevice;
    return true;
}

// A partition inherits the removable mark of its disk.
bool IsRemovableDevice(dev_t device) {
    const std::string sysPath =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char resolved[PATH_MAX];
    if (realpath(sysPath.c_str(), resolved) == nullptr)
        return false;
    std::string disk = resolved;
    if (access((disk + "/partition").c_str(), F_OK) == 0)
        disk = disk.substr(0, disk.rfind('/'));
    std::ifstream flag(disk + "/removable");
    char value = '0';
    return static_cast<bool>(flag >> value) && value == '1';
}

struct MountTableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct MountIterDeleter {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};
struct ProbeDeleter {
    void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};

struct MountRecord {
    MountedVolume volume;
    dev_t device = 0;  // device number of the mount table
};

std::vector<MountRecord> ReadMountTable() {
    std::vector<MountRecord> records;
    std::unique_ptr<libmnt_table, MountTableDeleter> table(mnt_new_table());
    std::unique_ptr<libmnt_iter, MountIterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    // The kernel's own table; /etc/mtab may be a stale file.
    if (!table || !iter || mnt_table_parse_file(table.get(), "/proc/self/mountinfo") != 0)
        return records;
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        const char* target = mnt_fs_get_target(fs);
        if (target == nullptr || target[0] != '/')
            continue;
        MountRecord record;
        record.volume.mountPoint = WithTrailingSlash(target);
        const char* source = mnt_fs_get_source(fs);
        const char* fsType = mnt_fs_get_fstype(fs);
        record.volume.source = source != nullptr ? source : "";
        record.volume.fsType = fsType != nullptr ? fsType : "";
        record.device = mnt_fs_get_devno(fs);

        bool replaced = false;
        for (MountRecord& earlier : records) {
            if (earlier.volume.mountPoint == record.volume.mountPoint) {
                earlier = std::move(record);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            records.push_back(std::move(record));
    }
    return records;
}

void Classify(MountRecord& record) {
    MountedVolume& volume = record.volume;
    dev_t device = 0;
    const bool onBlockDevice = FindBlockDevice(volume.source, record.device, device);
    volume.type = ClassifyMount(volume.fsType, volume.mountPoint, onBlockDevice,
                                onBlockDevice && IsRemovableDevice(device));
    // A bind mount of a single file (containers do this for /etc/hosts) is no
    // drive. Network mounts are not touched here: a dead server would hang.
    if (volume.type != DriveType::kNone && volume.type != DriveType::kNetwork) {
        struct stat st {};
        if (lstat(volume.mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            volume.type = DriveType::kNone;
    }
}

// A superblock value ("LABEL", "UUID") of the file system on `device`.
// False when the device cannot be read.
bool ProbeValue(const std::string& device, const char* name, std::string& value) {
    std::unique_ptr<blkid_struct_probe, ProbeDeleter> probe(
        blkid_new_probe_from_filename(device.c_str()));
    if (!probe)
        return false;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    if (blkid_do_safeprobe(probe.get()) != 0)
        return true;  // no known file system signature: no value
    const char* found = nullptr;
    if (blkid_probe_lookup_value(probe.get(), name, &found, nullptr) == 0 && found != nullptr)
        value = found;
    return true;
}

// udev names the links below /dev/disk/by-label with unsafe bytes written as
// \xHH.
std::string DecodeUdevName(std::string_view name) {
    const auto hexValue = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int high = hexValue(name[i + 2]);
            const int low = hexValue(name[i + 3]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// Without read access to the device (no root) a value comes from the links
// udev keeps for it below `linkDirectory` (/dev/disk/by-label/ ...).
void ValueFromUdevLinks(const std::string& device, const std::string& linkDirectory,
                        std::string& value) {
    char wanted[PATH_MAX];
    if (realpath(device.c_str(), wanted) == nullptr)
        return;
    DIR* stream = opendir(linkDirectory.c_str());
    if (stream == nullptr)
        return;
    while (const dirent* item = readdir(stream)) {
        char resolved[PATH_MAX];
        if (item->d_name[0] == '.' ||
            realpath((linkDirectory + item->d_name).c_str(), resolved) == nullptr ||
            std::string_view(resolved) != wanted) {
            continue;
        }
        value = DecodeUdevName(item->d_name);
        break;
    }
    closedir(stream);
}

bool IsBlockDevice(const std::string& path) {
    struct stat st {};
    return !path.empty() && path.front() == '/' && stat(path.c_str(), &st) == 0 &&
           S_ISBLK(st.st_mode);
}

// The record of the file system mounted at the longest mount point that
// holds the absolute path `dir` (without trailing '/').
const MountRecord* HoldingMount(const std::vector<MountRecord>& records, std::string_view dir) {
    const MountRecord* best = nullptr;
    for (const MountRecord& record : records) {
        const std::string_view mountPoint = WithoutTrailingSlashes(record.volume.mountPoint);
        const bool holds = mountPoint == "/" || IsAtOrBelow(dir, mountPoint);
        if (holds &&
            (best == nullptr || record.volume.mountPoint.size() > best->volume.mountPoint.size())) {
            best = &record;
        }
    }
    return best;
}

}  // namespace

DriveType ClassifyMount(std::string_view fsType, std::string_view mountPoint, bool onBlockDevice,
                        bool removable) {
    const std::string_view dir = WithoutTrailingSlashes(mountPoint);
    for (std::string_view tree : kSystemTrees) {
        if (IsAtOrBelow(dir, tree))
            return DriveType::kNone;
    }
    if (Contains(kRamTypes, fsType))
        return IsAtOrBelow(dir, "/run") ? DriveType::kNone : DriveType::kRamDisk;
    if (Contains(kNetworkTypes, fsType))
        return DriveType::kNetwork;
    if (Contains(kOpticalTypes, fsType))
        return DriveType::kOptical;
    if (Contains(kImageTypes, fsType))
        return DriveType::kNone;
    if (onBlockDevice)
        return removable ? DriveType::kRemovable : DriveType::kFixed;
    if (Contains(kLocalWithoutDevice, fsType))
        return DriveType::kFixed;
    return DriveType::kNone;
}

std::vector<MountedVolume> ListMounts() {
    std::vector<MountedVolume> volumes;
    for (MountRecord& record : ReadMountTable()) {
        Classify(record);
        volumes.push_back(std::move(record.volume));
    }
    return volumes;
}

std::vector<MountedVolume> ListDrives() {
    std::vector<MountedVolume> drives;
    for (MountRecord& record : ReadMountTable()) {
        Classify(record);
        if (record.volume.type != DriveType::kNone)
            drives.push_back(std::move(record.volume));
    }
    return drives;
}

bool ReadVolumeLabel(const MountedVolume& volume, std::string& label) {
    label.clear();
    struct statvfs info {};
    if (statvfs(volume.mountPoint.c_str(), &info) != 0)
        return false;
    const std::string& device = volume.source;
    if (!IsBlockDevice(device))
        return true;  // no device of its own, so no label
    if (!ProbeValue(device, "LABEL", label))
        ValueFromUdevLinks(device, "/dev/disk/by-label/", label);
    label = SanitizeUtf8(label);
    return true;
}

bool ReadVolumeIdentity(const std::string& path, VolumeIdentity& identity) {
    identity = VolumeIdentity();
    const std::string canonical = CanonicalPath(path);
    if (canonical.empty())
        return false;
    const std::vector<MountRecord> records = ReadMountTable();
    const MountRecord* record = HoldingMount(records, WithoutTrailingSlashes(canonical));
    if (record == nullptr)
        return false;
    const MountedVolume& volume = record->volume;
    identity.mountPoint = volume.mountPoint;
    identity.fsType = volume.fsType;
    identity.source = volume.source;
    identity.device =
        std::to_string(major(record->device)) + ":" + std::to_string(minor(record->device));
    if (IsBlockDevice(volume.source) && !ProbeValue(volume.source, "UUID", identity.uuid))
        ValueFromUdevLinks(volume.source, "/dev/disk/by-uuid/", identity.uuid);
    ReadVolumeLabel(volume, identity.label);
    return true;
}

std::vector<std::string> UnmountedMountPoints() {
    std::vector<std::string> unmounted;
    std::unique_ptr<libmnt_table, MountTableDeleter> table(mnt_new_table());
    std::unique_ptr<libmnt_iter, MountIterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    // Without a path libmount reads the system's fstab (or LIBMOUNT_FSTAB).
    if (!table || !iter || mnt_table_parse_fstab(table.get(), nullptr) != 0)
        return unmounted;
    const std::vector<MountRecord> mounted = ReadMountTable();
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        const char* target = mnt_fs_get_target(fs);
        if (target == nullptr || target[0] != '/' || mnt_fs_is_swaparea(fs))
            continue;
        const std::string mountPoint = WithTrailingSlash(target);
        const bool isMounted = std::any_of(
            mounted.begin(), mounted.end(),
            [&](const MountRecord& record) { return record.volume.mountPoint == mountPoint; });
        if (!isMounted)
            unmounted.push_back(mountPoint);
    }
    return unmounted;
}

std::string UnmountedMountPointOf(const std::string& path,
                                  const std::vector<std::string>& unmounted) {
    const std::string_view dir = WithoutTrailingSlashes(path);
    for (const std::string& mountPoint : unmounted) {
        if (IsAtOrBelow(dir, WithoutTrailingSlashes(mountPoint)))
            return mountPoint;
    }
    return {};
}

std::string MountPointOf(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return {};
    const std::string_view dir = WithoutTrailingSlashes(path);
    std::string best = "/";
    for (const MountRecord& record : ReadMountTable()) {
        const std::string& mountPoint = record.volume.mountPoint;
        if (mountPoint.size() > best.size() &&
            IsAtOrBelow(dir, WithoutTrailingSlashes(mountPoint))) {
            best = mountPoint;
        }
    }
    return best;
}

}  // namespace vm
