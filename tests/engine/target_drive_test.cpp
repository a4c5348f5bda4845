// The drive a job's target was on: when it counts as missing, and how it is
// remembered from run to run.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/run_result.h"
#include "engine/target_drive_check.h"
#include "engine/target_drive_memory.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// A drive with a UUID gets a device-file source and one without gets its file-system type, so the
// no-UUID drives below differ only in mount point and device number.
VolumeIdentity Drive(const char* mountPoint, const char* uuid, const char* type = "ext4",
                     const char* device = "8:17", const char* label = "") {
    VolumeIdentity drive;
    drive.mountPoint = mountPoint;
    drive.uuid = uuid;
    drive.fsType = type;
    drive.source = uuid[0] != '\0' ? "/dev/sdb1" : type;
    drive.device = device;
    drive.label = label;
    return drive;
}

// One row: a label for failures, the target root, the drive the target lies on now, and whether
// the remembered drive should count as missing.
struct DriveCase {
    const char* what;
    const char* targetRoot;
    VolumeIdentity current;
    bool missing;
};

TEST(TargetDriveCheckTest, AMissingDriveIsOneWhoseTargetNowLiesOnTheDriveAbove) {
    const VolumeIdentity disk = Drive("/media/disk/", "1111-aaaa", "ext4", "8:17", "BACKUP");
    // Read together, the missing rows are those where the target lies at or below the remembered
    // mount point and now lies on another volume mounted higher up; a different disk at the same
    // mount point, the same UUID mounted higher, a mount below the target, and a target outside
    // the mount point (disk2 only shares a prefix) are not missing.
    const DriveCase cases[] = {
        {"the drive is there", "/media/disk/backup/", disk, false},
        {"the system disk below the mount point", "/media/disk/backup/",
         Drive("/", "9999-root", "ext4", "8:1"), true},
        {"a disk mounted at /media below the mount point", "/media/disk/backup/",
         Drive("/media/", "2222-bbbb"), true},
        {"the target is the mount point itself", "/media/disk/", Drive("/", "9999-root"), true},
        {"another disk in its place (disks taken in turns)", "/media/disk/backup/",
         Drive("/media/disk/", "3333-cccc"), false},
        {"the same disk mounted higher up", "/media/disk/backup/", Drive("/media/", "1111-aaaa"),
         false},
        {"a drive mounted below the target", "/media/disk/backup/",
         Drive("/media/disk/backup/", "4444-dddd"), false},
        {"the target has left the drive", "/home/user/backup/", Drive("/", "9999-root"), false},
        {"a name that only begins like the mount point", "/media/disk2/backup/",
         Drive("/", "9999-root"), false},
    };
    for (const DriveCase& c : cases) {
        // The remembered drive is always disk; only the current drive and the target change from
        // row to row.
        const std::optional<TargetProblem> problem =
            CheckTargetDrive(c.targetRoot, disk, c.current, PathStyle::Posix());
        EXPECT_EQ(problem.has_value(), c.missing) << c.what;
        if (problem) {
            EXPECT_EQ(problem->resultCode, kResultTargetDriveNotFound) << c.what;
            // The message names the drive, where it is usually mounted and
            // where the target would lie now.
            for (const std::string& part : {std::string("BACKUP"), std::string("1111-aaaa"),
                                            std::string("/media/disk/"), c.current.mountPoint})
                EXPECT_NE(problem->message.find(part), std::string::npos) << c.what << ": " << part;
            // The note must fit on one line.
            EXPECT_EQ(problem->note.find('\n'), std::string::npos) << c.what;
        }
    }
}

// File systems without a UUID (tmpfs, network shares) are told apart by
// type, source and device number: each mount has a number of its own.
TEST(TargetDriveCheckTest, DrivesWithoutUuidCompareByTypeSourceAndDevice) {
    const VolumeIdentity ramDisk = Drive("/mnt/ram/", "", "tmpfs", "0:51");
    // Another tmpfs mounted above, with its own device number 0:30, is another volume, so the
    // drive counts as missing.
    EXPECT_TRUE(CheckTargetDrive("/mnt/ram/b/", ramDisk, Drive("/mnt/", "", "tmpfs", "0:30"),
                                 PathStyle::Posix()));
    EXPECT_TRUE(
        CheckTargetDrive("/mnt/ram/b/", ramDisk, Drive("/", "9999-root"), PathStyle::Posix()));
    // The same type, source and device 0:51 mounted higher up is the same volume, so nothing is
    // missing.
    EXPECT_FALSE(CheckTargetDrive("/mnt/ram/b/", ramDisk, Drive("/mnt/", "", "tmpfs", "0:51"),
                                  PathStyle::Posix()));
    // Mount points do not matter to IsSameVolume; one digit of device number does.
    EXPECT_TRUE(IsSameVolume(ramDisk, Drive("/elsewhere/", "", "tmpfs", "0:51")));
    EXPECT_FALSE(IsSameVolume(ramDisk, Drive("/mnt/ram/", "", "tmpfs", "0:52")));
}

TEST(TargetDriveCheckTest, WindowsMountPointsCompareWithoutCase) {
    const VolumeIdentity disk = Drive("C:\\Mount\\Disk\\", "\\\\?\\Volume{1}\\");
    EXPECT_TRUE(CheckTargetDrive("c:\\mount\\disk\\Backup\\", disk,
                                 Drive("C:\\", "\\\\?\\Volume{0}\\"), PathStyle::Windows()));
}

class TargetDriveMemoryTest : public ::testing::Test {
protected:
    // Members are built in declaration order: dir_, then file_ from it, then memory_ from file_.
    TempDir dir_;
    // In a directory that does not exist yet: remembering creates it.
    const std::string file_ = dir_.PathOf("settings/") + CTargetDriveMemory::kFileName;
    const CTargetDriveMemory memory_{file_};
};

TEST_F(TargetDriveMemoryTest, RemembersEachJobsDriveUntilItIsForgotten) {
    const std::string nightly = dir_.PathOf("Nightly.vmj");
    const std::string weekly = dir_.PathOf("Weekly.vmj");
    // The label holds '=' and a backslash and must come back unchanged.
    const VolumeIdentity disk = Drive("/media/disk/", "1111-aaaa", "ext4", "8:17", "BACK=UP\\");
    const VolumeIdentity ramDisk = Drive("/mnt/ram/", "", "tmpfs", "0:51");
    EXPECT_FALSE(memory_.Recall(nightly));

    ASSERT_TRUE(memory_.Remember(nightly, disk));
    ASSERT_TRUE(memory_.Remember(weekly, ramDisk));
    // An empty job path is stored as its own entry and survives the Forget of nightly below.
    ASSERT_TRUE(memory_.Remember("", disk));  // the job that was never saved
    const std::optional<VolumeIdentity> recalled = memory_.Recall(nightly);
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->mountPoint, disk.mountPoint);
    EXPECT_EQ(recalled->uuid, disk.uuid);
    EXPECT_EQ(recalled->fsType, disk.fsType);
    EXPECT_EQ(recalled->source, disk.source);
    EXPECT_EQ(recalled->device, disk.device);
    EXPECT_EQ(recalled->label, disk.label);
    ASSERT_TRUE(memory_.Recall(weekly));
    EXPECT_EQ(memory_.Recall(weekly)->device, "0:51");

    EXPECT_TRUE(memory_.Forget(nightly));
    EXPECT_FALSE(memory_.Recall(nightly));
    EXPECT_TRUE(memory_.Recall(weekly));
    EXPECT_TRUE(memory_.Recall(""));
    // Forget returns true even when the job has no entry.
    EXPECT_TRUE(memory_.Forget(nightly));  // nothing left to forget

    // Another job file that is the same file by another path.
    dir_.MakeDir("sub");
    // Recall(nightly) succeeds after nightly was forgotten, so the two spellings of the path lead
    // to the same entry.
    ASSERT_TRUE(memory_.Remember(dir_.PathOf("sub/../Nightly.vmj"), disk));
    EXPECT_TRUE(memory_.Recall(nightly));
}

TEST_F(TargetDriveMemoryTest, LivesBesideTheSettingsFileOrNowhere) {
    // The memory file sits in the settings file's directory, under kFileName.
    EXPECT_EQ(CTargetDriveMemory::FileBeside(dir_.PathOf("Vaultmoor.ini")),
              dir_.PathOf(CTargetDriveMemory::kFileName));
    EXPECT_EQ(CTargetDriveMemory::FileBeside(""), "");
    // With no file, Remember fails and Recall finds nothing.
    const CTargetDriveMemory none("");
    EXPECT_FALSE(none.Remember(dir_.PathOf("Nightly.vmj"), Drive("/media/disk/", "1")));
    EXPECT_FALSE(none.Recall(dir_.PathOf("Nightly.vmj")));
}

}  // namespace
}  // namespace vm
