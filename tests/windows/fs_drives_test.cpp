// Drive letters, types and labels, and the target lock. The second drive
// is the one scripts/test-windows.sh maps (VM_TEST_SECOND_DRIVE, with the
// label VM_TEST_SECOND_DRIVE_LABEL); without it those tests skip.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fs_test_tree.h"
#include "platform/error_codes.h"
#include "platform/target_lock.h"
#include "platform/volumes.h"

namespace vm {
namespace {

// An unset variable reads as an empty string, which the tests take to mean "not configured".
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(WindowsDrives, TheSystemDriveIsAFixedDrive) {
    bool found = false;
    for (const MountedVolume& drive : ListDrives()) {
        if (drive.mountPoint == "C:\\") {
            found = true;
            EXPECT_EQ(drive.type, DriveType::kFixed);
        }
        EXPECT_EQ(drive.mountPoint.size(), 3U);
        EXPECT_EQ(drive.mountPoint.substr(1), ":\\");
    }
    EXPECT_TRUE(found);
}

TEST(WindowsDrives, TheMappedDriveIsFoundByItsLabel) {
    const std::string drive = Environment("VM_TEST_SECOND_DRIVE");
    const std::string label = Environment("VM_TEST_SECOND_DRIVE_LABEL");
    if (drive.empty() || label.empty())
        GTEST_SKIP() << "no second drive mapped (scripts/test-windows.sh maps one)";
    std::string read;
    // Only the mount point is needed to read a label, so the other fields are left empty.
    ASSERT_TRUE(ReadVolumeLabel(MountedVolume{drive, "", "", DriveType::kFixed}, read));
    EXPECT_EQ(read, label);
    EXPECT_EQ(FindDriveByLabel(label, ""), drive);
    // DrivesToIgnore holds drive letters.
    EXPECT_EQ(FindDriveByLabel(label, std::string(1, drive[0])), "");
    EXPECT_EQ(FindDriveByLabel(label + "-other", ""), "");
}

TEST(WindowsDrives, ThePathOfADriveOrShareHasItsRootAsMountPoint) {
    // The long "\\?\" and "\\?\UNC\" prefixes are stripped, and forward slashes become
    // backslashes. Share roots end in a backslash. Relative paths, and server names without a
    // share, give "".
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Users\\Me\\file.txt", "C:\\"},
        {"\\\\?\\D:\\deep\\", "D:\\"},
        {"relative\\path", ""},
        {"\\\\server\\share\\Backup\\file.txt", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\?\\UNC\\server\\share\\deep\\", "\\\\server\\share\\"},
        {"//server/share/dir/", "\\\\server\\share\\"},
        // A server without a share is no place to back up to.
        {"\\\\server\\", ""},
        {"\\\\server", ""},
        {"\\\\\\share", ""},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(MountPointOf(path), root) << path;
}

// The directory is locked once, then a second lock is tried with the same spelling, in lower case,
// and in long form. Each try must get kLockBusy, and after Release a fresh lock succeeds.
TEST(WindowsTargetLock, KeepsASecondRunOutWhateverThePathsSpelling) {
    test::FsTestTree tree;
    const std::string dir = tree.Root() + "Target\\";
    ASSERT_EQ(MakeDirectory(dir), 0);
    CTargetLock first;
    ASSERT_EQ(first.TryLock(dir), 0);
    EXPECT_TRUE(first.Held());
    std::string other = dir;
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : other)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& spelling : {dir, other, "\\\\?\\" + dir}) {
        CTargetLock second;
        EXPECT_EQ(second.TryLock(spelling), err::kLockBusy) << spelling;
        EXPECT_FALSE(second.Held());
    }
    first.Release();
    CTargetLock third;
    EXPECT_EQ(third.TryLock(dir), 0);
}

}  // namespace
}  // namespace vm
