/*
 * Tests how mounted file systems become drives. A pure classifier maps a file system type and
 * mount point to a drive type, and the listing, the search by label and the lookup of a path's
 * mount point are checked on the running system. The labelled tests mount a real ext4 file system
 * on a loop device and skip themselves when that fails. Mount points are compared in their form
 * with a trailing slash.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/labelled_loop_mount.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Neither the type nor the place decides alone: tmpfs at /tmp is a RAM disk but under /run/user or
// /dev/shm it is no drive, and fuse.sshfs counts as network while fuse.portal does not.
TEST(Volumes, ClassifiesMountsIntoDriveTypes) {
    const struct {
        const char* fsType;
        const char* mountPoint;
        bool onBlockDevice;
        bool removable;
        DriveType expected;
    } cases[] = {
        {"ext4", "/", true, false, DriveType::kFixed},
        {"overlay", "/", false, false, DriveType::kFixed},
        {"vfat", "/media/me/STICK", true, true, DriveType::kRemovable},
        {"ext4", "/devices", true, false, DriveType::kFixed},
        {"tmpfs", "/tmp", false, false, DriveType::kRamDisk},
        {"tmpfs", "/run/user/1000", false, false, DriveType::kNone},
        {"tmpfs", "/dev/shm", false, false, DriveType::kNone},
        {"nfs4", "/mnt/nas", false, false, DriveType::kNetwork},
        {"cifs", "/mnt/share", false, false, DriveType::kNetwork},
        {"fuse.sshfs", "/home/me/remote", false, false, DriveType::kNetwork},
        {"iso9660", "/media/cdrom", true, true, DriveType::kOptical},
        {"squashfs", "/snap/core/1", true, false, DriveType::kNone},
        {"proc", "/proc", false, false, DriveType::kNone},
        {"cgroup2", "/sys/fs/cgroup", false, false, DriveType::kNone},
        {"autofs", "/mnt/auto", false, false, DriveType::kNone},
        {"fuse.portal", "/home/me/doc", false, false, DriveType::kNone},
    };
    for (const auto& c : cases) {
        // ClassifyMount takes all its input as arguments, so these cases need no real mounts.
        EXPECT_EQ(ClassifyMount(c.fsType, c.mountPoint, c.onBlockDevice, c.removable), c.expected)
            << c.fsType << " on " << c.mountPoint;
    }
}

TEST(Volumes, RootIsTheSystemDrive) {
    bool rootListed = false;
    // Only entries with a drive type other than kNone are listed, each with a mount point ending
    // in a slash, and the root must be among them.
    for (const MountedVolume& drive : ListDrives()) {
        EXPECT_EQ(drive.mountPoint.back(), '/');
        EXPECT_NE(drive.type, DriveType::kNone);
        rootListed = rootListed || drive.mountPoint == "/";
    }
    EXPECT_TRUE(rootListed);

    EXPECT_EQ(MountPointOf("/"), "/");
    // A relative path has no mount point, and an empty label finds no drive.
    EXPECT_EQ(MountPointOf("relative/path"), "");
    EXPECT_EQ(FindDriveByLabel("", ""), "");
}

TEST(Volumes, MountPointOfATemporaryPathHoldsIt) {
    // The file is never created, so MountPointOf must work for a path that does not exist.
    const std::string tmp = fs::temp_directory_path().string() + "/vm_some_file";
    const std::string mountPoint = MountPointOf(tmp);
    ASSERT_FALSE(mountPoint.empty());
    EXPECT_EQ(mountPoint.back(), '/');
    // A result of 0 from rfind at position 0 means the path starts with the mount point.
    EXPECT_EQ(tmp.rfind(mountPoint, 0), 0u);
    // ListMounts lists all mounts, so the mount point must be either the root or one of them.
    bool known = mountPoint == "/";
    for (const MountedVolume& volume : ListMounts())
        known = known || volume.mountPoint == mountPoint;
    EXPECT_TRUE(known);
}

// A real labelled file system on a loop device; needs root.
class LabelledVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mount returns an empty string on success and otherwise the reason to skip; GTEST_SKIP in
        // SetUp keeps the test body from running.
        if (const std::string why = mount_.Mount(temp_.Path(), "vmt"); !why.empty())
            GTEST_SKIP() << why;
        mountPoint_ = mount_.MountPoint();
        label_ = mount_.Label();
    }

    // Members are destroyed in reverse order, so mount_ is unmounted before temp_ removes the
    // directory that holds it.
    TempDir temp_{"vm_vol_"};
    LabelledLoopMount mount_;
    std::string mountPoint_, label_;
};

TEST_F(LabelledVolumeTest, FindsTheDriveByItsExactLabel) {
    const std::string root = mountPoint_ + "/";
    EXPECT_EQ(FindDriveByLabel(label_, ""), root);
    // When the second argument holds the mount point among entries separated by ';', with or
    // without its trailing slash, the search comes back empty.
    EXPECT_EQ(FindDriveByLabel(label_, "/nowhere;" + root), "");
    EXPECT_EQ(FindDriveByLabel(label_, "/nowhere;" + mountPoint_), "");
    EXPECT_EQ(FindDriveByLabel("VMT" + label_.substr(3), ""), "");  // case matters

    // Both a path inside the mount and the mount point itself map to the mount point.
    EXPECT_EQ(MountPointOf(root + "sub/file"), root);
    EXPECT_EQ(MountPointOf(root), root);
    // A sibling whose name merely begins with the same text lies outside the mount.
    EXPECT_NE(MountPointOf(mountPoint_ + "x/file"), root);

    bool listed = false;
    // The loop mount must appear as a fixed ext4 drive whose label reads back unchanged.
    for (const MountedVolume& drive : ListDrives()) {
        if (drive.mountPoint != root)
            continue;
        listed = true;
        EXPECT_EQ(drive.type, DriveType::kFixed);
        EXPECT_EQ(drive.fsType, "ext4");
        std::string label;
        EXPECT_TRUE(ReadVolumeLabel(drive, label));
        EXPECT_EQ(label, label_);
    }
    EXPECT_TRUE(listed);
}

// What tells the drive of a target from the one below its mount point.
TEST_F(LabelledVolumeTest, IdentifiesTheFileSystemThatHoldsAPath) {
    const std::string root = mountPoint_ + "/";
    VolumeIdentity disk;
    // The path does not exist yet; the identity is that of the file system that would hold it.
    ASSERT_TRUE(ReadVolumeIdentity(root + "backup/not/yet/made/", disk));
    EXPECT_EQ(disk.mountPoint, root);
    EXPECT_EQ(disk.fsType, "ext4");
    EXPECT_EQ(disk.label, label_);
    // 36 characters is the textual form of a UUID with its hyphens.
    EXPECT_EQ(disk.uuid.size(), 36u) << disk.uuid;
    EXPECT_FALSE(disk.device.empty());
    EXPECT_TRUE(disk.source.starts_with("/dev/")) << disk.source;

    // Through a link to it: the same drive.
    fs::create_directory_symlink(root, temp_.Path() + "link");
    VolumeIdentity linked;
    // Following the link must lead to the same mount point and the same UUID.
    ASSERT_TRUE(ReadVolumeIdentity(temp_.Path() + "link/backup/", linked));
    EXPECT_EQ(linked.mountPoint, root);
    EXPECT_EQ(linked.uuid, disk.uuid);

    // The drive that holds the mount point is another one.
    VolumeIdentity below;
    // temp_.Path() holds the mount point but lies on the file system below it, so it has a
    // different device and a mount point that is a prefix of the root.
    ASSERT_TRUE(ReadVolumeIdentity(temp_.Path(), below));
    EXPECT_NE(below.mountPoint, root);
    EXPECT_TRUE(root.starts_with(below.mountPoint));
    EXPECT_NE(below.device, disk.device);
}

}  // namespace
}  // namespace vm
