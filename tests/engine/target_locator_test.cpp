/*
 * Checks how CTargetLocator turns a job's target and log settings into a target root, a result
 * code, a backup drive and a log directory, and how it joins or takes apart drive paths. Most
 * tests build a locator from FakeDrives, whose callbacks answer from a fixed set of POSIX mount
 * points and one label, and from an expander that puts Daily in place of $JOB_NAME$. Table rows
 * set only the CBackupJob fields that matter. Each row then calls TargetRoot, BackupDrive or
 * LogDirectory, so every row reads as one rule of the locator.
 */
#include "engine/target_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/run_result.h"
#include "job/backup_job.h"

namespace vm {
namespace {

// "/" with "/media/usb/" (label USB) and "/media/usb/inner/" mounted inside
// it; the program lies on "/opt/". Drives are told in the POSIX form on every
// platform.
DriveLookup FakeDrives() {
    DriveLookup lookup;
    lookup.mountPointOf = [](const std::string& path) -> std::string {
        // Inner mounts come before the mounts that hold them, so the first prefix match is the
        // deepest one: "/media/usb/inner/b" gives "/media/usb/inner/", not "/media/usb/".
        for (const char* mountPoint : {"/media/usb/inner/", "/media/usb/", "/opt/"}) {
            if (path.starts_with(mountPoint))
                return mountPoint;
        }
        // Any other path gets "/", relative ones included, so the rows that expect no drive for a
        // relative path depend on the locator itself turning those paths down.
        return "/";
    };
    lookup.driveByLabel = [](const std::string& label, std::string_view ignore) -> std::string {
        // The second argument is the ignore list; only the exact string "/media/usb/" hides the
        // USB drive, and the tests pass that string to Locator to get drive-not-found.
        return label == "USB" && ignore != "/media/usb/" ? "/media/usb/" : "";
    };
    // Read by the program-drive target type: its mount point "/opt/" becomes the drive, so
    // "/b/$JOB_NAME$" gives "/opt/b/Daily".
    lookup.programDirectory = "/opt/vaultmoor/";
    return lookup;
}

// The default ignore list is empty, so no drive is hidden unless a row asks for it.
CTargetLocator Locator(std::string drivesToIgnore = {}) {
    const auto expand = [](std::string_view text) {
        std::string result(text);
        const std::string token = "$JOB_NAME$";
        // Only the first $JOB_NAME$ is replaced, and text without the token passes through
        // unchanged.
        if (const size_t at = result.find(token); at != std::string::npos)
            result.replace(at, token.size(), "Daily");
        return result;
    };
    return CTargetLocator(FakeDrives(), std::move(drivesToIgnore), expand, PathStyle::Posix());
}

TEST(TargetLocator, TargetRootAndBackupDriveByTargetType) {
    using J = CBackupJob;
    // type picks which job field TargetRoot reads; root and code are its expected result, and
    // drive is what BackupDrive should return for the same job.
    struct Case {
        const char* what;
        std::int32_t type;
        const char* path;  // fixed path, or the directory on the drive
        const char* label;
        const char* ignore;
        const char* root;
        int code;
        const char* drive;
    };
    // Failing rows expect an empty root and an empty drive. Extra leading separators in the drive
    // directory collapse to one ("//sets" gives "/media/usb/sets"), and an empty directory gives
    // the drive itself. Type 7 fails as not specified even though a path and a label are set.
    const Case cases[] = {
        {"absolute fixed path", J::kTargetFixedPath, "/media/usb/b/$JOB_NAME$", "", "",
         "/media/usb/b/Daily", kResultNoError, "/media/usb/"},
        {"fixed path on /", J::kTargetFixedPath, "/srv/b/", "", "", "/srv/b/", kResultNoError, "/"},
        {"relative fixed path", J::kTargetFixedPath, "b/", "", "", "b/", kResultNoError, ""},
        {"no fixed path", J::kTargetFixedPath, "", "", "", "", kResultTargetNotSpecified, ""},
        {"labelled drive", J::kTargetDriveLabel, "sets/$JOB_NAME$/", "USB", "",
         "/media/usb/sets/Daily/", kResultNoError, "/media/usb/"},
        {"leading separator", J::kTargetDriveLabel, "//sets", "USB", "", "/media/usb/sets",
         kResultNoError, "/media/usb/"},
        {"drive root", J::kTargetDriveLabel, "", "USB", "", "/media/usb/", kResultNoError,
         "/media/usb/"},
        {"a drive inside the labelled one", J::kTargetDriveLabel, "inner/b", "USB", "",
         "/media/usb/inner/b", kResultNoError, "/media/usb/inner/"},
        {"ignored drive", J::kTargetDriveLabel, "sets", "USB", "/media/usb/", "",
         kResultTargetDriveNotFound, ""},
        {"unknown label", J::kTargetDriveLabel, "sets", "Other", "", "", kResultTargetDriveNotFound,
         ""},
        {"no label", J::kTargetDriveLabel, "sets", "", "", "", kResultTargetNotSpecified, ""},
        {"program's drive", J::kTargetProgramDrive, "/b/$JOB_NAME$", "", "", "/opt/b/Daily",
         kResultNoError, "/opt/"},
        {"unknown type", 7, "/srv/b/", "USB", "", "", kResultTargetNotSpecified, ""},
    };
    for (const Case& c : cases) {
        CBackupJob job;
        job.targetType = c.type;
        job.targetFixedPath = c.path;
        job.targetDriveLabel = c.label;
        // One path fills all three directory fields, so each row needs only one column, and the
        // type decides which field is used.
        job.targetDriveLabelDirectory = c.path;
        job.targetProgramDriveDirectory = c.path;
        // A new locator for each row, so a row's ignore list never reaches the next row.
        const CTargetLocator locator = Locator(c.ignore);
        const LocatedTarget target = locator.TargetRoot(job);
        EXPECT_EQ(target.root, c.root) << c.what;
        EXPECT_EQ(target.resultCode, c.code) << c.what;
        EXPECT_EQ(locator.BackupDrive(job), c.drive) << c.what;
    }
}

TEST(TargetLocator, NoProgramDriveWithoutTheProgramsDirectory) {
    DriveLookup lookup = FakeDrives();
    // With no program directory there is no path to take a mount point of, so the result is
    // drive-not-found rather than target-not-specified.
    lookup.programDirectory.clear();
    CBackupJob job;
    job.targetType = CBackupJob::kTargetProgramDrive;
    const LocatedTarget target = CTargetLocator(lookup, {}).TargetRoot(job);
    EXPECT_EQ(target.root, "");
    EXPECT_EQ(target.resultCode, kResultTargetDriveNotFound);
}

TEST(TargetLocator, LogDirectoryByLoggingTarget) {
    using J = CBackupJob;
    // targetRoot is handed straight to the two-argument LogDirectory as the root that was already
    // located.
    struct Case {
        std::int32_t logTarget;
        const char* fixedPath;
        const char* driveDirectory;
        const char* targetRoot;
        const char* directory;
    };
    // Each non-empty result ends in a separator, so "/media/usb/b" becomes "/media/usb/b/".
    // Relative fixed paths, relative or empty roots and the unknown target 9 all give "".
    // kLogTargetDrive goes below the drive that holds the root: "/media/usb/inner/b/" lies on
    // "/media/usb/inner/", giving "/media/usb/inner/logs/", and "/srv/b/" lies on "/", giving
    // "/logs/".
    const Case cases[] = {
        {J::kLogNone, "/var/log/", "logs/", "/media/usb/b/", ""},
        {9, "/var/log/", "logs/", "/media/usb/b/", ""},
        {J::kLogFixedPath, "/var/log/$JOB_NAME$", "", "", "/var/log/Daily/"},
        {J::kLogFixedPath, "/var/log/", "", "", "/var/log/"},
        {J::kLogFixedPath, "logs/", "", "/media/usb/b/", ""},  // relative
        {J::kLogFixedPath, "", "", "/media/usb/b/", ""},
        {J::kLogTargetDirectory, "", "", "/media/usb/b", "/media/usb/b/"},
        {J::kLogTargetDirectory, "", "", "", ""},
        // The default directory on the backup drive is the drive's root.
        {J::kLogTargetDrive, "", "", "/media/usb/b/", "/media/usb/"},
        {J::kLogTargetDrive, "", "/logs/$JOB_NAME$", "/media/usb/b/", "/media/usb/logs/Daily/"},
        {J::kLogTargetDrive, "", "logs", "/media/usb/inner/b/", "/media/usb/inner/logs/"},
        {J::kLogTargetDrive, "", "logs", "/srv/b/", "/logs/"},
        {J::kLogTargetDrive, "", "logs", "", ""},
        {J::kLogTargetDrive, "", "logs", "relative/", ""},
    };
    for (const Case& c : cases) {
        CBackupJob job;
        job.logTarget = c.logTarget;
        job.logFixedPath = c.fixedPath;
        job.logTargetDriveDirectory = c.driveDirectory;
        EXPECT_EQ(Locator().LogDirectory(job, c.targetRoot), c.directory)
            << c.logTarget << " " << c.fixedPath << c.driveDirectory << " " << c.targetRoot;
    }
}

// The one-argument LogDirectory locates the target itself: the label USB with "inner/$JOB_NAME$"
// gives "/media/usb/inner/Daily/", and the drive of that root is the inner mount.
TEST(TargetLocator, LogDirectoryFromTheTargetSettings) {
    CBackupJob job;
    job.targetType = CBackupJob::kTargetDriveLabel;
    job.targetDriveLabel = "USB";
    job.targetDriveLabelDirectory = "inner/$JOB_NAME$";
    job.logTargetDriveDirectory = "logs";
    job.logTarget = CBackupJob::kLogTargetDirectory;
    EXPECT_EQ(Locator().LogDirectory(job), "/media/usb/inner/Daily/");
    job.logTarget = CBackupJob::kLogTargetDrive;
    EXPECT_EQ(Locator().LogDirectory(job), "/media/usb/inner/logs/");
    // When the USB drive is hidden there is no target root, and so no log directory.
    EXPECT_EQ(Locator("/media/usb/").LogDirectory(job), "");
}

TEST(TargetLocator, BelowDriveJoinsWithOneSeparator) {
    struct Case {
        const char* drive;
        const char* directory;
        PathStyle style;
        const char* path;
    };
    // Leading separators of the directory are dropped, and one separator goes after the drive
    // unless the drive already ends in one; trailing ones are kept. Under POSIX only "/" counts,
    // so "\\logs" stays a name, while Windows takes both kinds and writes "\\". An empty directory
    // leaves the drive as it is.
    const Case cases[] = {
        {"/media/usb/", "logs/", PathStyle::Posix(), "/media/usb/logs/"},
        {"/media/usb/", "//logs", PathStyle::Posix(), "/media/usb/logs"},
        {"/media/usb", "logs", PathStyle::Posix(), "/media/usb/logs"},
        {"/media/usb", "", PathStyle::Posix(), "/media/usb"},
        {"/", "", PathStyle::Posix(), "/"},
        {"/", "\\logs", PathStyle::Posix(), "/\\logs"},
        {"E:\\", "\\logs\\", PathStyle::Windows(), "E:\\logs\\"},
        {"E:\\", "/logs", PathStyle::Windows(), "E:\\logs"},
        {"E:", "logs", PathStyle::Windows(), "E:\\logs"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTargetLocator::BelowDrive(c.drive, c.directory, c.style), c.path)
            << c.drive << " " << c.directory;
    }
}

TEST(TargetLocator, DriveOfAbsolutePathsOnly) {
    DriveLookup lookup;
    // The lookup returns the first three characters, so the results show what DriveOf does with
    // that answer: "E:\\b\\" keeps "E:\\", and "/ab/" keeps "/ab".
    lookup.mountPointOf = [](const std::string& path) { return path.substr(0, 3); };
    const CTargetLocator windows(lookup, {}, {}, PathStyle::Windows());
    EXPECT_EQ(windows.DriveOf("E:\\b\\"), "E:\\");
    EXPECT_EQ(windows.DriveOf("\\\\s\\"), "\\\\s");
    // A relative or empty path gives no drive, even though the lookup would return a non-empty
    // prefix for "b\\".
    EXPECT_EQ(windows.DriveOf("b\\"), "");
    EXPECT_EQ(windows.DriveOf(""), "");
    const CTargetLocator posix(lookup, {}, {}, PathStyle::Posix());
    EXPECT_EQ(posix.DriveOf("/ab/"), "/ab");
    // Under the POSIX style a drive-letter path is relative, so it has no drive.
    EXPECT_EQ(posix.DriveOf("E:\\b\\"), "");
}

}  // namespace
}  // namespace vm
