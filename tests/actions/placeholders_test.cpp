/*
 * Checks Expand and ExpandRestricted against one fixed set of PlaceholderValues. The cases cover
 * every $NAME$ token, the scanning rules for stray, unknown or unclosed dollar signs, how the job
 * name is taken from the job path, the texts for run operations and result codes, and the sign of
 * the duration. ExpandRestricted is shown to resolve program, job and host tokens while leaving
 * run-time tokens untouched. Platform-specific tests check how ProgramDrive derives a drive from a
 * directory, and the last test reads the values filled in from the running system.
 */
#include "actions/placeholders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/volumes.h"
#include "support/native_path.h"

namespace vm {
namespace {

// Builds a CDateTime, failing the test through EXPECT when the date or time is rejected, yet still
// returning it.
CDateTime At(int year, int month, int day, int hour, int minute, int second) {
    CDateTime time;
    EXPECT_TRUE(time.SetDate(year, month, day));
    EXPECT_TRUE(time.SetTime(hour, minute, second));
    return time;
}

// Fixed inputs: operation 3 expands to "Backup and cleanup", result 1 to "There were errors".
PlaceholderValues Values() {
    PlaceholderValues values;
    values.programDirectory = "/opt/vaultmoor/";
    values.programDrive = "/opt";
    values.jobPath = "/home/me/jobs/Nightly.vmj";
    values.jobDescription = "Nightly run";
    values.hostName = "myhost";
    values.logFilePath = "/mnt/backup/Nightly.log";
    values.startTime = At(2024, 3, 1, 9, 8, 7);
    values.endTime = At(2024, 3, 2, 13, 5, 0);
    values.runOperation = 3;
    values.resultCode = 1;
    return values;
}

struct Case {
    const char* text;
    const char* expected;
};

TEST(PlaceholdersTest, ExpandsEveryName) {
    const Case cases[] = {
        {"no placeholders here", "no placeholders here"},
        {"$APP_PATH$", "/opt/vaultmoor/"},
        {"$APP_DRIVE$", "/opt"},
        {"$JOB_NAME$.txt", "Nightly.txt"},
        {"$JOB_DESCRIPTION$", "Nightly run"},
        {R"(E:\Backup\$HOST_NAME$\)", R"(E:\Backup\myhost\)"},
        {"$LOGFILE_PATH$", "/mnt/backup/Nightly.log"},
        {"$BACKUP_STARTTIME$", "2024-03-01, 09:08:07"},
        {"$BACKUP_ENDTIME$", "2024-03-02, 13:05:00"},
        {"$BACKUP_STARTTIME%d.%m.%Y$", "01.03.2024"},
        {"$BACKUP_ENDTIME%H:%M$", "13:05"},
        {"$BACKUP_DURATION$", "27:56:53"},  // hours go past 24
        {"$BACKUP_ACTIONS$", "Backup and cleanup"},
        {"$BACKUP_RESULT$", "1"},
        {"$BACKUP_TEXTRESULT$", "There were errors"},
        {"$JOB_NAME$$HOST_NAME$", "Nightlymyhost"},
    };
    const PlaceholderValues values = Values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Expand(c.text, values), c.expected);
    }
}

// A token is '$', an upper-case known name, then '$'; when that fails, the first '$' stays as text
// and scanning resumes at the next '$', so "$$JOB_NAME$" gives "$Nightly" and "$UNKNOWN$JOB_NAME$"
// gives "$UNKNOWNNightly".
TEST(PlaceholdersTest, ScanRules) {
    const Case cases[] = {
        {"$job_name$", "$job_name$"},  // names are upper case
        {"Cost $5, see $JOB_NAME$", "Cost $5, see Nightly"},
        {"a single $ only", "a single $ only"},
        {"$", "$"},
        {"$$", "$$"},
        {"$$JOB_NAME$", "$Nightly"},
        {"$JOB_NAME", "$JOB_NAME"},
        {"$JOB_NAME$ and $", "Nightly and $"},
        {"$JOB_NAMEX$", "$JOB_NAMEX$"},  // only the times take an argument
        {"$BACKUP_RESULT $", "$BACKUP_RESULT $"},
        {"$UNKNOWN$JOB_NAME$", "$UNKNOWNNightly"},
        {"x$APP_PATH$y$APP_DRIVE$z", "x/opt/vaultmoor/y/optz"},
    };
    const PlaceholderValues values = Values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Expand(c.text, values), c.expected);
    }
}

// Substituted values are copied as they are: the description's "$JOB_NAME$" stays, and its
// trailing '$' does not pair with the following token.
TEST(PlaceholdersTest, ValuesAreNotScannedAgain) {
    PlaceholderValues values = Values();
    values.jobDescription = "$JOB_NAME$ $";
    EXPECT_EQ(Expand("$JOB_DESCRIPTION$$HOST_NAME$", values), "$JOB_NAME$ $myhost");
}

// The job name is the path's file name without its last extension; an empty path gives "Untitled"
// and only the final dot is cut.
TEST(PlaceholdersTest, JobName) {
    PlaceholderValues values = Values();
    const Case cases[] = {
        {"", "Untitled"},
        {"/home/me/jobs/Nightly.vmj", "Nightly"},
        {"/home/me/jobs/my.job.vmj", "my.job"},
        {"/home/me/jobs/NoExtension", "NoExtension"},
        {"relative.vmj", "relative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        values.jobPath = c.text;
        EXPECT_EQ(Expand("$JOB_NAME$", values), c.expected);
    }
}

TEST(PlaceholdersTest, ActionsAfterTheRunOperation) {
    PlaceholderValues values = Values();
    const struct {
        int operation;
        const char* expected;
    } cases[] = {{0, ""}, {1, "Backup"}, {2, "Cleanup"}, {3, "Backup and cleanup"}};
    for (const auto& c : cases) {
        values.runOperation = c.operation;
        EXPECT_EQ(Expand("[$BACKUP_ACTIONS$]", values), std::string("[") + c.expected + "]");
    }
}

TEST(PlaceholdersTest, ResultTexts) {
    PlaceholderValues values = Values();
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        {0, "No error"},
        {1, "There were errors"},
        {2, "Target not specified"},
        {3, "Target drive not found"},
        {4, "Can't create target"},
        {5, "Target write protected"},
        {6, "Target directory may be ambiguous"},
        {7, "Archive password too long"},
        {100, "Backup aborted"},
        {8, ""},
        {-1, ""},
        {0x20000001, ""},
    };
    // Codes without a text expand to an empty string, while $BACKUP_RESULT$ prints every code,
    // negative ones included, as a decimal number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        values.resultCode = c.code;
        EXPECT_EQ(Expand("$BACKUP_TEXTRESULT$", values), c.expected);
        EXPECT_EQ(Expand("$BACKUP_RESULT$", values), std::to_string(c.code));
    }
}

TEST(PlaceholdersTest, DurationEarlyInTheRunAndBackwards) {
    PlaceholderValues values = Values();
    values.endTime = values.startTime;  // a text expanded before the run ends
    EXPECT_EQ(Expand("$BACKUP_DURATION$", values), "00:00:00");
    values.endTime = At(2024, 3, 1, 9, 8, 2);
    // An end five seconds before the start gives a leading minus instead of a wrapped value.
    EXPECT_EQ(Expand("$BACKUP_DURATION$", values), "-00:00:05");
}

// Program, job and host tokens resolve; log path, result and time tokens stay as written, and the
// scanning rule for unresolved tokens still applies.
TEST(PlaceholdersTest, RestrictedExpansionLeavesTheRunValues) {
    const Case cases[] = {
        {"$BACKUP_RESULT$", "$BACKUP_RESULT$"},
        {"$APP_PATH$logs/$JOB_NAME$/$BACKUP_STARTTIME%Y$",
         "/opt/vaultmoor/logs/Nightly/$BACKUP_STARTTIME%Y$"},
        {"$JOB_NAME$ $LOGFILE_PATH$ $HOST_NAME$", "Nightly $LOGFILE_PATH$ myhost"},
        // The '$' closing an unresolved token opens the next one.
        {"$LOGFILE_PATH$HOST_NAME$", "$LOGFILE_PATHmyhost"},
        {"$APP_DRIVE$ $JOB_DESCRIPTION$", "/opt Nightly run"},
    };
    const PlaceholderValues values = Values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpandRestricted(c.text, values), c.expected);
    }
}

#ifdef _WIN32
// The drive keeps its letter's case and colon; UNC paths and an empty directory give no drive.
TEST(PlaceholdersTest, ProgramDriveIsTheDriveLetter) {
    const struct {
        const char* directory;
        const char* drive;
    } cases[] = {
        {"C:\\Program Files\\Vaultmoor\\", "C:"},
        {"d:\\", "d:"},
        {"\\\\server\\share\\Vaultmoor\\", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramDrive(c.directory), c.drive) << c.directory;
}
#else
// Elsewhere the drive is the directory's mount point without its trailing '/', so "/" gives an
// empty drive.
TEST(PlaceholdersTest, ProgramDriveIsTheMountPointWithoutSeparator) {
    EXPECT_EQ(ProgramDrive("/"), "");
    for (const std::string dir : {"/usr/bin/", "/proc/self/", "/tmp/"}) {
        SCOPED_TRACE(dir);
        const std::string drive = ProgramDrive(dir);
        // Comparing with MountPointOf keeps the test valid whatever the machine's mounts are.
        EXPECT_EQ(drive + "/", MountPointOf(dir));
        EXPECT_TRUE(drive.empty() || drive.back() != '/');
    }
}
#endif

TEST(PlaceholdersTest, ProgramValuesComeFromTheSystem) {
    const PlaceholderValues values = ProgramPlaceholderValues();
    ASSERT_FALSE(values.programDirectory.empty());
    // The program directory always ends in the platform separator.
    EXPECT_EQ(values.programDirectory.back(), test::kSeparator);
    EXPECT_EQ(values.programDrive, ProgramDrive(values.programDirectory));
#ifdef _WIN32
    EXPECT_EQ(values.programDrive.size(), 2u);
#endif
    EXPECT_LE(values.hostName.size(), 15u * 3);
    // The system values carry no job path; it is set per run.
    EXPECT_TRUE(values.jobPath.empty());
}

}  // namespace
}  // namespace vm
