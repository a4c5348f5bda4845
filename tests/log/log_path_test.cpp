/*
 * Checks how a run's log name and directory are built. LogJobName takes the job file's name
 * without directory and last extension, or "Untitled". LogFileName appends the start time.
 * RunLogDirectory picks a directory by the job's log target, and RunLogPath joins it with the name
 * or gives "" when there is no directory.
 */
#include "log/log_path.h"

#include <gtest/gtest.h>

#include "engine/run_state.h"

namespace vm {
namespace {

CDateTime Start() {
    CDateTime time;
    time.SetDate(2024, 5, 17);
    time.SetTime(13, 45, 10);
    return time;
}

TEST(LogPathTest, FileNameFromJobNameAndStartTime) {
    // Each time field is zero-padded, the year to four digits, so year 987 becomes 0987. Only the
    // last extension is dropped, which leaves "my.old job".
    EXPECT_EQ(LogFileName(LogJobName("/jobs/Daily.vmj"), Start()), "Daily_2024_05_17_13_45_10.log");
    EXPECT_EQ(LogJobName(""), "Untitled");
    EXPECT_EQ(LogJobName("/jobs/my.old job.vmj"), "my.old job");
    CDateTime early;
    early.SetDate(987, 1, 2);
    early.SetTime(3, 4, 5);
    EXPECT_EQ(LogFileName("J", early), "J_0987_01_02_03_04_05.log");
}

TEST(LogPathTest, PathByLoggingTarget) {
    LogEnvironment env;
    env.program.programDirectory = "/opt/vaultmoor/";
    env.program.hostName = "box";
    // Maps paths under /media/usb/ to that drive and every other path to /.
    env.driveOf = [](const std::string& path) {
        return path.starts_with("/media/usb/") ? std::string("/media/usb/") : std::string("/");
    };
    const std::string name = "Daily_2024_05_17_13_45_10.log";
    // A fixed path expands $JOB_NAME$, $APP_PATH$ (programDirectory) and $HOST_NAME$ and gets a
    // trailing slash. If the result is relative or empty, there is no log. The drive target joins
    // the drive of targetRoot with driveDirectory without doubling the slash for "/Logs/", and
    // uses the drive root when the directory is empty. An unresolved targetRoot or an unknown
    // target such as 7 gives no log.
    const struct {
        std::int32_t target;
        std::string targetRoot;
        std::string fixedPath;
        std::string driveDirectory;
        std::string expected;  // directory of the log, empty for none
    } cases[] = {
        {CBackupJob::kLogNone, "/media/usb/backup/", "/var/log/", "Logs/", ""},
        {CBackupJob::kLogTargetDirectory, "/media/usb/backup/", "", "", "/media/usb/backup/"},
        // The target was never resolved: no directory, no log.
        {CBackupJob::kLogTargetDirectory, "", "", "", ""},
        {CBackupJob::kLogFixedPath, "", "/var/log/$JOB_NAME$", "", "/var/log/Daily/"},
        {CBackupJob::kLogFixedPath, "/media/usb/backup/", "$APP_PATH$logs/", "",
         "/opt/vaultmoor/logs/"},
        {CBackupJob::kLogFixedPath, "", "logs/$HOST_NAME$", "", ""},  // relative
        {CBackupJob::kLogFixedPath, "", "", "", ""},
        {CBackupJob::kLogTargetDrive, "/media/usb/backup/", "", "Logs/$HOST_NAME$",
         "/media/usb/Logs/box/"},
        {CBackupJob::kLogTargetDrive, "/media/usb/backup/", "", "/Logs/", "/media/usb/Logs/"},
        {CBackupJob::kLogTargetDrive, "/srv/backup/", "", "", "/"},
        {CBackupJob::kLogTargetDrive, "", "", "Logs/", ""},
        {7, "/media/usb/backup/", "/var/log/", "Logs/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target << " " << c.fixedPath << c.driveDirectory);
        RunState run;
        run.job.jobPath = "/jobs/Daily.vmj";
        run.job.logTarget = c.target;
        run.job.logFixedPath = c.fixedPath;
        run.job.logTargetDriveDirectory = c.driveDirectory;
        run.targetRoot = c.targetRoot;
        run.statistics.startTime = Start();
        EXPECT_EQ(RunLogDirectory(run, env), c.expected);
        EXPECT_EQ(RunLogPath(run, env), c.expected.empty() ? "" : c.expected + name);
    }
}

// $BACKUP_STARTTIME%Y$ takes the start year, $LOGFILE_PATH$ adds nothing to the directory, and the
// unset jobPath names the log Untitled.
TEST(LogPathTest, RunPlaceholdersInTheDirectory) {
    LogEnvironment env;
    RunState run;
    run.job.logTarget = CBackupJob::kLogFixedPath;
    run.job.logFixedPath = "/logs/$BACKUP_STARTTIME%Y$/$LOGFILE_PATH$";
    run.statistics.startTime = Start();
    EXPECT_EQ(RunLogPath(run, env), "/logs/2024/Untitled_2024_05_17_13_45_10.log");
}

}  // namespace
}  // namespace vm
