#include "platform/volumes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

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
        EXPECT_EQ(ClassifyMount(c.fsType, c.mountPoint, c.onBlockDevice, c.removable), c.expected)
            << c.fsType << " on " << c.mountPoint;
    }
}

TEST(Volumes, RootIsTheSystemDrive) {
    bool rootListed = false;
    for (const MountedVolume& drive : ListDrives()) {
        EXPECT_EQ(drive.mountPoint.back(), '/');
        EXPECT_NE(drive.type, DriveType::kNone);
        rootListed = rootListed || drive.mountPoint == "/";
    }
    EXPECT_TRUE(rootListed);

    EXPECT_EQ(MountPointOf("/"), "/");
    EXPECT_EQ(MountPointOf("relative/path"), "");
    EXPECT_EQ(FindDriveByLabel("", ""), "");
}

TEST(Volumes, MountPointOfATemporaryPathHoldsIt) {
    const std::string tmp = fs::temp_directory_path().string() + "/vm_some_file";
    const std::string mountPoint = MountPointOf(tmp);
    ASSERT_FALSE(mountPoint.empty());
    EXPECT_EQ(mountPoint.back(), '/');
    EXPECT_EQ(tmp.rfind(mountPoint, 0), 0u);
    bool known = mountPoint == "/";
    for (const MountedVolume& volume : ListMounts())
        known = known || volume.mountPoint == mountPoint;
    EXPECT_TRUE(known);
}

// A real labelled file system on a loop device; needs root.
class LabelledVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a loop device needs root";
        image_ = temp_.PathOf("image");
        mountPoint_ = temp_.PathOf("mnt");
        label_ = "vmt" + std::to_string(getpid());
        fs::create_directory(mountPoint_);
        const std::string make = "truncate -s 8M " + image_ + " && mkfs.ext4 -q -L " + label_ +
                                 " " + image_ + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "mkfs.ext4 is not available";
        const std::string mount = "mount -o loop " + image_ + " " + mountPoint_ + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            GTEST_SKIP() << "loop mounts are not allowed here";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_)
            std::system(("umount " + mountPoint_).c_str());
    }

    TempDir temp_{"vm_vol_"};
    std::string image_, mountPoint_, label_;
    bool mounted_ = false;
};

TEST_F(LabelledVolumeTest, FindsTheDriveByItsExactLabel) {
    const std::string root = mountPoint_ + "/";
    EXPECT_EQ(FindDriveByLabel(label_, ""), root);
    EXPECT_EQ(FindDriveByLabel(label_, "/nowhere;" + root), "");
    EXPECT_EQ(FindDriveByLabel(label_, "/nowhere;" + mountPoint_), "");
    EXPECT_EQ(FindDriveByLabel("VMT" + label_.substr(3), ""), "");  // case matters

    EXPECT_EQ(MountPointOf(root + "sub/file"), root);
    EXPECT_EQ(MountPointOf(root), root);
    EXPECT_NE(MountPointOf(mountPoint_ + "x/file"), root);

    bool listed = false;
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

}  // namespace
}  // namespace vm
