/*
 * Checks LogViewDirectory, which gives the directory where a job's logs are shown. It chooses by
 * log target (none, fixed path, target directory, target drive) and by target type (fixed path,
 * drive label, program drive). Job placeholders are expanded, placeholders known only during a run
 * are left alone, and the result ends with a slash. The result is empty for unknown kinds or a
 * missing labelled drive. FakeDrives supplies mount-point and label lookups, and Program supplies
 * the program directory, drive and host name for expansion.
 */
#include "app/log_view_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "job/backup_job.h"

namespace vm {
namespace {

// Drives as the tests see them: "/media/usb/" carries the label "USB", the
// program lies on "/opt/", every other absolute path on "/".
DriveLookup FakeDrives() {
    DriveLookup lookup;
    // A relative path has no mount point and yields an empty string.
    lookup.mountPointOf = [](const std::string& path) -> std::string {
        if (path.starts_with("/media/usb/"))
            return "/media/usb/";
        if (path.starts_with("/opt/"))
            return "/opt/";
        return path.starts_with("/") ? "/" : "";
    };
    // The label "USB" resolves only when the ignore string does not contain "/media/usb/", so a
    // test can make that drive seem absent.
    lookup.driveByLabel = [](const std::string& label, std::string_view ignore) -> std::string {
        return label == "USB" && ignore.find("/media/usb/") == std::string_view::npos
                   ? "/media/usb/"
                   : "";
    };
    lookup.programDirectory = "/opt/vaultmoor/";
    return lookup;
}

PlaceholderValues Program() {
    PlaceholderValues values;
    values.programDirectory = "/opt/vaultmoor/";
    values.programDrive = "/opt";
    values.hostName = "host";
    return values;
}

// Every path field is filled and holds a placeholder, so each combination of log target and target
// type shows its own input.
CBackupJob JobFor(std::int32_t logTarget, std::int32_t targetType) {
    CBackupJob job;
    job.jobPath = "/jobs/Daily.vmj";
    job.description = "desc";
    job.logTarget = logTarget;
    job.logFixedPath = "/var/logs/$JOB_NAME$/$BACKUP_RESULT$";
    job.logTargetDriveDirectory = "/logs/$HOST_NAME$";
    job.targetType = targetType;
    job.targetFixedPath = "/media/usb/backup/$JOB_DESCRIPTION$/";
    job.targetDriveLabel = "USB";
    job.targetDriveLabelDirectory = "sets/$JOB_NAME$";
    job.targetProgramDriveDirectory = "$HOST_NAME$/backup/";
    return job;
}

TEST(LogViewDirectory, EachLogTargetAndTargetType) {
    using J = CBackupJob;
    struct Case {
        std::int32_t logTarget;
        std::int32_t targetType;
        std::string directory;
    };
    // A drive label with target directory gives "/media/usb/" plus "sets/Daily". Target drive with
    // fixed path gives the mount point of "/media/usb/backup/..." plus "logs/host". The unknown
    // kinds 7 and 9 give "".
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
        EXPECT_EQ(LogViewDirectory(JobFor(c.logTarget, c.targetType), Program(), FakeDrives(), ""),
                  c.directory)
            << c.logTarget << " " << c.targetType;
    }
}

TEST(LogViewDirectory, NothingWithoutTheLabelledDrive) {
    for (const std::int32_t logTarget :
         {CBackupJob::kLogTargetDirectory, CBackupJob::kLogTargetDrive}) {
        const CBackupJob job = JobFor(logTarget, CBackupJob::kTargetDriveLabel);
        // Passing "/media/usb/" as the ignored drive makes the label lookup fail, so no directory
        // is known.
        EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), "/media/usb/"), "") << logTarget;
        CBackupJob otherLabel = job;
        otherLabel.targetDriveLabel = "Other";
        EXPECT_EQ(LogViewDirectory(otherLabel, Program(), FakeDrives(), ""), "") << logTarget;
    }
}

TEST(LogViewDirectory, UntitledJobAndProgramPlaceholders) {
    CBackupJob job = JobFor(CBackupJob::kLogFixedPath, CBackupJob::kTargetFixedPath);
    // With no job path the job name becomes "Untitled".
    job.jobPath.clear();
    job.logFixedPath = "$APP_PATH$logs/$JOB_NAME$";
    EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), ""), "/opt/vaultmoor/logs/Untitled/");
    // $APP_DRIVE$ gives "/opt". $JOB_NAMEX$ is no known placeholder and stays as written.
    job.logFixedPath = "$APP_DRIVE$/x$JOB_NAMEX$";
    EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), ""), "/opt/x$JOB_NAMEX$/");
    job.logFixedPath.clear();
    // An empty fixed path gives "", not "/".
    EXPECT_EQ(LogViewDirectory(job, Program(), FakeDrives(), ""), "");
}

}  // namespace
}  // namespace vm
