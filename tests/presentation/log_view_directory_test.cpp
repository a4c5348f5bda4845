/*
 * Checks how LogViewDirectory picks the directory whose logs a job shows, based on the job's log
 * target and its target type. Sys turns the POSIX-style test paths into the system's form.
 * FakeDrives answers mount-point and drive-label questions for three drives, and Program supplies
 * the program's placeholder values. JobFor fills every log and target field of one job, so each
 * case only chooses which of them applies. Each expected directory is written in POSIX form and
 * passed through Sys before it is compared.
 */
#include "presentation/log_view/log_view_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "job/backup_job.h"
#include "support/native_path.h"

namespace vm {
namespace {

using test::NativePath;

// An absolute path of the tests in the system's form: on Windows
// "/media/usb/" is drive E:, "/opt/" drive D: and the rest of "/" drive C:.
std::string Sys(std::string_view path) {
#ifdef _WIN32
    // Every path outside the two mount points below stays on C:.
    std::string drive = "C:";
    for (const auto& [mountPoint, letter] : {std::pair{"/media/usb", "E:"}, {"/opt", "D:"}}) {
        if (path.starts_with(mountPoint)) {
            drive = letter;
            // Only the mount point is cut off, so Sys("/opt/vaultmoor/") becomes "D:" followed by
            // the native form of "/vaultmoor/".
            path.remove_prefix(std::string_view(mountPoint).size());
            break;
        }
    }
    return drive + NativePath(path);
#else
    return std::string(path);
#endif
}

// Drives as the tests see them: "/media/usb/" carries the label "USB", the
// program lies on "/opt/", every other absolute path on "/".
DriveLookup FakeDrives() {
    DriveLookup lookup;
    lookup.mountPointOf = [](const std::string& path) -> std::string {
        // The longest mount point is tried first, so "/media/usb/backup/" maps to the USB drive
        // and not to "/". A path under none of them, such as a relative one, gets an empty mount
        // point.
        for (const char* mountPoint : {"/media/usb/", "/opt/", "/"}) {
            if (path.starts_with(Sys(mountPoint)))
                return Sys(mountPoint);
        }
        return "";
    };
    lookup.driveByLabel = [](const std::string& label, std::string_view ignore) -> std::string {
        // The labelled drive is found only for "USB", and only while the ignore text does not
        // contain its mount point; NothingWithoutTheLabelledDrive relies on this to hide it.
        return label == "USB" && ignore.find(Sys("/media/usb/")) == std::string_view::npos
                   ? Sys("/media/usb/")
                   : "";
    };
    lookup.programDirectory = Sys("/opt/vaultmoor/");
    return lookup;
}

PlaceholderValues Program() {
    PlaceholderValues values;
    values.programDirectory = Sys("/opt/vaultmoor/");
    // The program drive carries no trailing separator, which is why the placeholder test writes
    // "$APP_DRIVE$/x".
    values.programDrive = Sys("/opt");
    values.hostName = "host";
    return values;
}

CBackupJob JobFor(std::int32_t logTarget, std::int32_t targetType) {
    CBackupJob job;
    // The file name without its extension serves as $JOB_NAME$, which is "Daily" in the expected
    // directories.
    job.jobPath = Sys("/jobs/Daily.vmj");
    job.description = "desc";
    job.logTarget = logTarget;
    job.logFixedPath = Sys("/var/logs/$JOB_NAME$/$BACKUP_RESULT$");
    job.logTargetDriveDirectory = NativePath("/logs/$HOST_NAME$");
    job.targetType = targetType;
    job.targetFixedPath = Sys("/media/usb/backup/$JOB_DESCRIPTION$/");
    job.targetDriveLabel = "USB";
    job.targetDriveLabelDirectory = NativePath("sets/$JOB_NAME$");
    job.targetProgramDriveDirectory = NativePath("$HOST_NAME$/backup/");
    return job;
}

TEST(LogViewDirectory, EachLogTargetAndTargetType) {
    using J = CBackupJob;
    struct Case {
        std::int32_t logTarget;
        std::int32_t targetType;
        std::string directory;
    };
    const Case cases[] = {
        {J::kLogNone, J::kTargetFixedPath, ""},
        {J::kLogNone, J::kTargetDriveLabel, ""},
        {7, J::kTargetFixedPath, ""},
        // Placeholders of a run stay as they are.
        {J::kLogFixedPath, J::kTargetFixedPath, "/var/logs/Daily/$BACKUP_RESULT$/"},
        {J::kLogFixedPath, J::kTargetDriveLabel, "/var/logs/Daily/$BACKUP_RESULT$/"},
        {J::kLogTargetDirectory, J::kTargetFixedPath, "/media/usb/backup/desc/"},
        {J::kLogTargetDirectory, J::kTargetDriveLabel, "/media/usb/sets/Daily/"},
        {J::kLogTargetDirectory, J::kTargetProgramDrive, "/opt/host/backup/"},
        {J::kLogTargetDrive, J::kTargetFixedPath, "/media/usb/logs/host/"},
        {J::kLogTargetDrive, J::kTargetDriveLabel, "/media/usb/logs/host/"},
        {J::kLogTargetDrive, J::kTargetProgramDrive, "/opt/logs/host/"},
        {J::kLogTargetDirectory, 9, ""},
    };
    for (const Case& c : cases) {
        // Every non-empty expected directory ends with a separator, even where the job's own path
        // does not, as with the fixed log path. An empty result means there is no log directory.
        const std::string expected = c.directory.empty() ? "" : Sys(c.directory);
        // The empty last argument ignores no drive, so the USB label is found.
        EXPECT_EQ(LogViewDirectory(JobFor(c.logTarget, c.targetType), Program(), FakeDrives(), ""),
                  expected)
            << c.logTarget << " " << c.targetType;
    }
}

TEST(LogViewDirectory, NothingWithoutTheLabelledDrive) {
    for (const std::int32_t logTarget :
         {CBackupJob::kLogTargetDirectory, CBackupJob::kLogTargetDrive}) {
        const CBackupJob job = JobFor(logTarget, CBackupJob::kTargetDriveLabel);
        // Ignoring the USB mount point makes the label lookup fail, so both log targets that go
        // through the target drive give no directory.
        EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), Sys("/media/usb/")), "")
            << logTarget;
        CBackupJob otherLabel = job;
        otherLabel.targetDriveLabel = "Other";
        EXPECT_EQ(LogViewDirectory(otherLabel, Program(), FakeDrives(), ""), "") << logTarget;
    }
}

TEST(LogViewDirectory, UntitledJobAndProgramPlaceholders) {
    CBackupJob job = JobFor(CBackupJob::kLogFixedPath, CBackupJob::kTargetFixedPath);
    // Without a job path, the job name falls back to "Untitled".
    job.jobPath.clear();
    job.logFixedPath = NativePath("$APP_PATH$logs/$JOB_NAME$");
    EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), ""),
              Sys("/opt/vaultmoor/logs/Untitled/"));
    job.logFixedPath = NativePath("$APP_DRIVE$/x$JOB_NAMEX$");
    // An unknown placeholder such as $JOB_NAMEX$ stays in the text unchanged.
    EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), ""), Sys("/opt/x$JOB_NAMEX$/"));
    job.logFixedPath.clear();
    EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), ""), "");
}

}  // namespace
}  // namespace vm
