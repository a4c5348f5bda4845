/*
 * Tests how a directory is split into the root of the drive that holds it and the part below that
 * root. DirectoryBelow is checked as pure string logic on both POSIX and Windows path styles.
 * LocateOnDrive and ProgramDriveRoot are checked against a real temporary directory, a symbolic
 * link to it and the running program's directory.
 */
#include "presentation/job_settings/drive_directory.h"

#include <gtest/gtest.h>

#include "platform/directory_identity.h"
#include "platform/program_paths.h"
#include "platform/volumes.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

TEST(DriveDirectoryTest, DirectoryBelowIsThePartAfterTheRootEndingInTheSeparator) {
    // The part below always ends in the separator, even when the directory was given without one.
    // It is empty when the directory equals the root, lies under a different root, differs in case
    // on POSIX, or when the root is empty. Windows matching ignores the case of the drive letter.
    const struct {
        const char* root;
        const char* directory;
        PathStyle style;
        const char* expected;
    } cases[] = {
        {"/", "/home/anna/Backups/", PathStyle::Posix(), "home/anna/Backups/"},
        {"/media/usb/", "/media/usb/Backups/Nightly/", PathStyle::Posix(), "Backups/Nightly/"},
        {"/media/usb/", "/media/usb/Backups", PathStyle::Posix(), "Backups/"},
        {"/media/usb/", "/media/usb/", PathStyle::Posix(), ""},
        {"/media/usb/", "/media/usb2/Backups/", PathStyle::Posix(), ""},
        {"/media/usb/", "/Media/usb/Backups/", PathStyle::Posix(), ""},
        {"", "/media/usb/Backups/", PathStyle::Posix(), ""},
        {"C:\\", "c:\\Data\\Sub\\", PathStyle::Windows(), "Data\\Sub\\"},
        {"E:\\", "E:\\", PathStyle::Windows(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryBelow(c.root, c.directory, c.style), c.expected)
            << c.root << " " << c.directory;
}

TEST(DriveDirectoryTest, LocateOnDrivePlacesARealDirectoryBelowItsMountPoint) {
    TempDir temp("vm_drive_dir_");
    // The directory is made canonical so that comparing it with driveRoot plus below is exact.
    const std::string directory = CanonicalPath(temp.MakeDir("Backups/Nightly"));
    const DriveDirectory place = LocateOnDrive(directory);
    ASSERT_FALSE(place.driveRoot.empty());
    EXPECT_EQ(place.driveRoot, MountPointOf(directory));
    // driveRoot ends in the separator, so plain concatenation rebuilds the full directory.
    EXPECT_EQ(place.driveRoot + place.below, directory);

    // Through a link, the directory is placed where it really lies.
    const std::string link = temp.PathOf("link");
    std::error_code linkError;
    std::filesystem::create_directory_symlink(test::Utf8Path(directory), test::Utf8Path(link),
                                              linkError);
#ifdef _WIN32
    // On Windows, creating a symbolic link may be refused, and the test is then skipped rather
    // than failed.
    if (linkError)
        GTEST_SKIP() << "no symbolic link can be created here (Wine makes none): "
                     << linkError.message();
#endif
    ASSERT_FALSE(linkError) << linkError.message();
    // The link is resolved first, so the result names the target directory, not the link.
    EXPECT_EQ(LocateOnDrive(link).driveRoot + LocateOnDrive(link).below, directory);
}

TEST(DriveDirectoryTest, TheProgramsDriveHoldsTheProgram) {
    const std::string root = ProgramDriveRoot();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), test::kSeparator);
    // rfind from position 0 is a prefix test: the program's directory must start with the drive
    // root.
    EXPECT_EQ(ProgramDirectory().rfind(root, 0), 0u);
}

}  // namespace
}  // namespace vm
