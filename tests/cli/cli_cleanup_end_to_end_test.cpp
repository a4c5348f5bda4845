// End-to-end cleanups of the real vaultmoor-cli: the four cleanup modes,
// write-protected copies, sources that are not there, the log files in the
// target, log rotation and a target that runs full.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "cli_test_support.h"
#include "engine/run_result.h"
#include "job/backup_job.h"
#include "platform/error_codes.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the command-line program through the CliJobTest fixture. Each test builds a source tree,
// backs it up with -b, then deletes sources, changes job_ or changes the target, and runs again
// with -c or -b -c. It then checks the copy tree, the exit code and the sections and entries of
// the newest log. The two constants are the SourceState values the cleanup log gives for a copy
// whose source is gone and for one whose source exists but lies outside the job's set. The
// parameterised suites take one case struct per instance; every other test is a single scenario.
constexpr const char* kSourceMissing = "1";
constexpr const char* kSourceNotInSet = "2";

// --- The four cleanup modes --------------------------------------------------------

struct CleanupModeCase {
    // Becomes the instance's test name through the generator lambda of INSTANTIATE_TEST_SUITE_P,
    // so it must be a unique identifier.
    const char* name;
    // File cleanup mode, copied into job_.cleanupFiles. With kCleanupDeletedFiles only copies
    // whose source is gone are deleted. With kCleanupUnmatchedFiles copies outside the narrowed
    // set go as well.
    int files;
    // Directory cleanup mode, copied into job_.cleanupDirectories. With kCleanupFromIncludes the
    // copies under out/ are never touched; with kCleanupFromTarget they are examined too.
    int directories;
    // Below the copy of src/: deleted files with their source state.
    std::map<std::string, std::string> deleted;
    // Expected sorted ListTree of the copy after cleanup, with directories marked by a trailing
    // slash. A directory whose files are all deleted disappears too, as inc/excl/ and out/ do in
    // the unmatched cases.
    std::vector<std::string> remaining;
};

// Fixture for the mode suite: CliJobTest's temporary trees plus one CleanupModeCase per instance.
class CliCleanupModeTest : public CliJobTest,
                           public ::testing::WithParamInterface<CleanupModeCase> {};

// Backs up src/ completely, then deletes two sources, narrows the job to
// src/inc/ without src/inc/excl/ and cleans up.
TEST_P(CliCleanupModeTest, DeletesWhatTheModeCovers) {
    // Every case starts from the same five sources, so the four modes differ only in the two
    // cleanup settings.
    const CleanupModeCase& c = GetParam();
    for (const char* name :
         {"inc/keep.txt", "inc/gone.txt", "inc/excl/x.txt", "out/old.txt", "out/still.txt"})
        Source(name);
    // The first backup gives every source a copy. Without it the remaining lists could not hold
    // out/old.txt or inc/excl/x.txt.
    ASSERT_EQ(Run({"-b"}).exitCode, 0);

    // One source vanishes inside the later include and one outside it. Whether out/old.txt's copy
    // goes is what tells FromIncludes from FromTarget.
    std::remove((src_ + "inc/gone.txt").c_str());
    std::remove((src_ + "out/old.txt").c_str());
    // Narrowing the job leaves inc/excl/ and out/ outside the set while their copies stay in the
    // target; the unmatched modes delete exactly those.
    job_.directories.Clear();
    job_.directories.AddInclude(src_ + NativePath("inc/"));
    job_.directories.AddExclude(src_ + NativePath("inc/excl/"));
    job_.cleanupFiles = c.files;
    job_.cleanupDirectories = c.directories;
    // -c alone runs only the cleanup, which is why the log must lack a BackupSummary section.
    const CliResult result = Run({"-c"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    EXPECT_EQ(ListTree(Copy()), c.remaining);
    const LogFile log = LatestLog();
    EXPECT_FALSE(HasSection(log, "BackupSummary"));
    // FilesToDelete and DeletedFiles must both equal the expected deletions, for example 4 in
    // UnmatchedFromTarget, because no deletion is allowed to fail.
    const std::string count = std::to_string(c.deleted.size());
    EXPECT_EQ(Value(log, "CleanupSummary", "FilesToDelete"), count);
    EXPECT_EQ(Value(log, "CleanupSummary", "DeletedFiles"), count);
    EXPECT_EQ(Value(log, "CleanupSummary", "CleanupErrors"), "0");
    std::map<std::string, std::string> logged;
    for (const LogEntry& entry : Entries(log, "CleanupActions")) {
        EXPECT_EQ(entry.at("CleanupResult"), "0");
        // Target must be the copy of the same relative path as Source, so each action is tied to
        // its own copy and not to some other file.
        EXPECT_EQ(entry.at("Target"), Copy(entry.at("Source").substr(src_.size())));
        // Keys are slash-separated paths relative to src/, so they compare with the case table on
        // every platform. A second action for the same source would overwrite its key.
        logged[SlashPath(entry.at("Source").substr(src_.size()))] = entry.at("SourceState");
    }
    EXPECT_EQ(logged, c.deleted);
}

// The deleted maps and remaining lists are complementary: every file in the first backup is either
// deleted or listed. For example, MissingSourcesFromIncludes removes only inc/gone.txt, while
// UnmatchedFromTarget leaves just inc/keep.txt.
INSTANTIATE_TEST_SUITE_P(
    Modes, CliCleanupModeTest,
    ::testing::Values(
        CleanupModeCase{"MissingSourcesFromIncludes",
                        CBackupJob::kCleanupDeletedFiles,
                        CBackupJob::kCleanupFromIncludes,
                        {{"inc/gone.txt", kSourceMissing}},
                        {"inc/", "inc/excl/", "inc/excl/x.txt", "inc/keep.txt", "out/",
                         "out/old.txt", "out/still.txt"}},
        CleanupModeCase{"UnmatchedFromIncludes",
                        CBackupJob::kCleanupUnmatchedFiles,
                        CBackupJob::kCleanupFromIncludes,
                        {{"inc/gone.txt", kSourceMissing}, {"inc/excl/x.txt", kSourceNotInSet}},
                        {"inc/", "inc/keep.txt", "out/", "out/old.txt", "out/still.txt"}},
        CleanupModeCase{
            "MissingSourcesFromTarget",
            CBackupJob::kCleanupDeletedFiles,
            CBackupJob::kCleanupFromTarget,
            {{"inc/gone.txt", kSourceMissing}, {"out/old.txt", kSourceMissing}},
            {"inc/", "inc/excl/", "inc/excl/x.txt", "inc/keep.txt", "out/", "out/still.txt"}},
        CleanupModeCase{"UnmatchedFromTarget",
                        CBackupJob::kCleanupUnmatchedFiles,
                        CBackupJob::kCleanupFromTarget,
                        {{"inc/gone.txt", kSourceMissing},
                         {"inc/excl/x.txt", kSourceNotInSet},
                         {"out/old.txt", kSourceMissing},
                         {"out/still.txt", kSourceNotInSet}},
                        {"inc/", "inc/keep.txt"}}),
    [](const ::testing::TestParamInfo<CleanupModeCase>& mode) { return mode.param.name; });

// --- Write-protected copies -----------------------------------------------------------

TEST_F(CliJobTest, WriteProtectedCopiesAreReplacedButDeletedOnlyWhenForced) {
    // Source returns the full source path. kept.txt gets content v1 so that replacing it can be
    // checked by content.
    const std::string kept = Source("kept.txt", "v1");
    const std::string gone = Source("gone.txt");
    ASSERT_EQ(Run({"-b"}).exitCode, 0);
    // Both copies are made read-only only after the first backup, so it is the second run that
    // meets them.
    chmod(Copy("kept.txt").c_str(), 0444);
    chmod(Copy("gone.txt").c_str(), 0444);

    // The copy phase replaces a read-only copy.
    Source("kept.txt", "v2", kSourceTime + 10);
    std::remove(gone.c_str());
    // In the combined run, the backup replaces kept.txt's read-only copy while the unforced
    // cleanup fails on gone.txt. The run therefore ends with kResultErrors although the backup
    // itself had no error.
    const CliResult unforced = Run({"-b", "-c"});
    EXPECT_EQ(unforced.exitCode, kResultErrors);
    EXPECT_EQ(ReadFile(Copy("kept.txt")), "v2");
    ASSERT_TRUE(Exists(Copy("gone.txt")));
    const LogFile log = LatestLog();
    // JobSummary's result reflects the whole run, so the one cleanup error makes it nonzero while
    // BackupErrors stays 0.
    EXPECT_EQ(Value(log, "JobSummary", "BackupResult"), "1");
    EXPECT_EQ(Value(log, "BackupSummary", "BackupErrors"), "0");
    EXPECT_EQ(Value(log, "CleanupSummary", "CleanupErrors"), "1");
    const std::vector<LogEntry> errors = Entries(log, "CleanupErrors");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].at("Source"), gone);
    EXPECT_EQ(errors[0].at("SourceState"), kSourceMissing);
    EXPECT_EQ(errors[0].at("CleanupResult"), std::to_string(err::kAccessDenied));

    // With cleanupWriteProtected set, the same read-only copy is deleted. kept.txt still has its
    // source, so it must stay.
    job_.cleanupWriteProtected = true;
    const CliResult forced = Run({"-c"});
    EXPECT_EQ(forced.exitCode, kResultNoError) << forced.err;
    EXPECT_FALSE(Exists(Copy("gone.txt")));
    EXPECT_TRUE(Exists(Copy("kept.txt")));
    // DeletedFiles counts only this run's single deletion.
    EXPECT_EQ(Value(LatestLog(), "CleanupSummary", "DeletedFiles"), "1");
}

// --- Sources that are not there ---------------------------------------------------------

// An include directory that is gone (a drive that is not attached) or empty
// (a mount point without its file system) leaves all its copies alone, even
// in the strictest cleanup mode.
TEST_F(CliJobTest, CopiesOfAMissingOrUnmountedIncludeDirectoryStay) {
    // There are two separate includes, so one can vanish while the other still exists. The
    // strictest mode below would otherwise delete every copy under b/.
    job_.directories.Clear();
    job_.directories.AddInclude(src_ + NativePath("a/"));
    job_.directories.AddInclude(src_ + NativePath("b/"));
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    Source("a/1.txt");
    Source("b/2.txt");
    Source("b/sub/3.txt");
    ASSERT_EQ(Run({"-b"}).exitCode, 0);
    // Snapshot of the whole copy, compared after each run that must leave it unchanged.
    const std::map<std::string, std::string> before = Contents(Copy());

    // Moving b/ outside the source tree makes the include directory disappear without losing its
    // files.
    const std::string away = tree_.Root() + "away";
    std::filesystem::rename(Utf8Path(src_ + "b"), Utf8Path(away));
    // The unreadable include is a source access error, so the run ends with kResultErrors.
    const CliResult missing = Run({"-b", "-c"});
    EXPECT_EQ(missing.exitCode, kResultErrors) << "a source that cannot be read";
    EXPECT_EQ(Contents(Copy()), before);
    const LogFile log = LatestLog();
    // FilesToDelete 0 shows the cleanup skipped b/'s copies rather than trying and failing to
    // delete them.
    EXPECT_EQ(Value(log, "CleanupSummary", "FilesToDelete"), "0");
    const std::vector<LogEntry> accessErrors = Entries(log, "SourceAccessErrors");
    ASSERT_EQ(accessErrors.size(), 1u);
    // SourceDirectory gives the include as it was configured, trailing separator included.
    EXPECT_EQ(accessErrors[0].at("SourceDirectory"), src_ + NativePath("b/"));

    // Recreates src/b as an empty directory for both of the following runs.
    tree_.Dir("src/b");
#ifndef _WIN32
    // An empty directory in its place that the mount table file lists as a
    // mount point is a drive not mounted: the copies stay.
    const std::string fstab =
        WriteFile(tree_.Root() + "fstab", "LABEL=B " + src_ + "b ext4 noauto 0 0\n");
    // RunCli is called directly to pass an extra variable, so the job is saved to jobPath_ first.
    ASSERT_TRUE(job_.Save(jobPath_, false));
    std::vector<std::string> environment = Environment();
    // LIBMOUNT_FSTAB points libmount at the temporary table, which lists src/b as a noauto mount
    // point.
    environment.push_back("LIBMOUNT_FSTAB=" + fstab);
    const CliResult unmounted = RunCli({"-b", "-c", jobPath_}, environment);
    // The directory now exists, so there is no source access error, and the run ends without
    // errors.
    EXPECT_EQ(unmounted.exitCode, kResultNoError) << unmounted.err;
    EXPECT_EQ(Contents(Copy()), before);
#endif

    // An ordinary directory that the user emptied is just empty.
    const CliResult emptied = Run({"-b", "-c"});
    // Without the table override, src/b is an ordinary empty directory. The strict mode then
    // deletes b/2.txt and the sub/ directory, while a/1.txt, whose source is still there, stays.
    EXPECT_EQ(emptied.exitCode, kResultNoError) << emptied.err;
    EXPECT_FALSE(Exists(Copy("b/2.txt")));
    EXPECT_FALSE(Exists(Copy("b/sub/")));
    EXPECT_TRUE(Exists(Copy("a/1.txt")));
}

// --- Log files in the target -----------------------------------------------------------------

struct LogPlaceCase {
    const char* name;
    // Value for job_.subdirectories, which decides where under dst_ the copies lie.
    int layout;
    // Directory cleanup mode. kCleanupFromTarget makes the cleanup walk the target, where the logs
    // lie.
    int directories;
    const char* logDirectory;  // below the target; nullptr: the target directory itself
};

// Fixture for the log-placement suite, one LogPlaceCase per instance.
class CliLogInTargetTest : public CliJobTest, public ::testing::WithParamInterface<LogPlaceCase> {};

// A cleanup that examines the target root once took the log files there for
// copies whose sources are gone, and deleted them (its own logs and those of
// other jobs sharing the target).
TEST_P(CliLogInTargetTest, CleanupNeverDeletesLogFiles) {
    const LogPlaceCase& c = GetParam();
    job_.subdirectories = c.layout;
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    job_.cleanupDirectories = c.directories;
    // Without a fixed log path the logs go straight into dst_, the same directory the cleanup
    // examines.
    std::string logDir = dst_;
    if (c.logDirectory != nullptr) {
        logDir = dst_ + NativePath(c.logDirectory);
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = logDir;
    }
    Source("a.txt");
    // Two logs lie in logDir, one named for this job and one for another job, plus a third job's
    // log directly in dst_. In the fixed-path case that third log is the only one beside the
    // copies.
    const std::vector<std::string> logs = {
        WriteFile(logDir + "Nightly_2020_01_01_00_00_00.log", EarlierLogText("earlier run")),
        WriteFile(logDir + "Weekly_2020_01_01_00_00_00.log", EarlierLogText("another job")),
        WriteFile(dst_ + "Monthly_2021_02_03_04_05_06.log",
                  EarlierLogText("another job in the target")),
    };
    // stray.txt has no source at all, so the unmatched-files cleanup deletes it in every case. Its
    // absence below proves the cleanup did reach the target root.
    const std::string stray = WriteFile(dst_ + "stray.txt", "no source");

    const CliResult result = Run({"-b", "-c"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& log : logs)
        EXPECT_TRUE(Exists(log)) << log;
    // Two Nightly logs in logDir: the earlier one written here and the one this run created.
    EXPECT_EQ(LogsOf(logDir, "Nightly").size(), 2u);
    // The cleanup did look at the target root.
    EXPECT_FALSE(Exists(stray));
    // No cleanup action of this run may point at any .log file, whether or not the file survived.
    for (const LogEntry& entry : Entries(ReadLog(NewestLog(logDir, "Nightly")), "CleanupActions"))
        EXPECT_THAT(entry.at("Target"), Not(HasSubstr(".log"))) << entry.at("Target");
}

// The fixed-path case puts the logs in logs/ below the target, inside the tree the cleanup walks.
INSTANTIATE_TEST_SUITE_P(
    Places, CliLogInTargetTest,
    ::testing::Values(LogPlaceCase{"FullPathFromTarget", CBackupJob::kLayoutFullPath,
                                   CBackupJob::kCleanupFromTarget, nullptr},
                      LogPlaceCase{"CommonRootFromTarget", CBackupJob::kLayoutBelowCommonRoot,
                                   CBackupJob::kCleanupFromTarget, nullptr},
                      LogPlaceCase{"CommonRootFromIncludes", CBackupJob::kLayoutBelowCommonRoot,
                                   CBackupJob::kCleanupFromIncludes, nullptr},
                      LogPlaceCase{"FixedPathInTarget", CBackupJob::kLayoutFullPath,
                                   CBackupJob::kCleanupFromTarget, "logs/"}),
    [](const ::testing::TestParamInfo<LogPlaceCase>& place) { return place.param.name; });

// --- Log rotation ------------------------------------------------------------------------------

TEST_F(CliJobTest, KeepsTheNewestLogsOfTheJobOnly) {
    job_.subdirectories = CBackupJob::kLayoutDriveDirectory;
    // At most three logs of this job are kept, counting the one this run writes.
    job_.limitNumLogfiles = true;
    job_.numLogfiles = 3;
    Source("a.txt");
    // Five earlier logs of the job, whose names carry valid, increasing time stamps for days 1 to
    // 5.
    for (int day = 1; day <= 5; ++day)
        WriteFile(dst_ + "Nightly_2020_01_0" + std::to_string(day) + "_00_00_00.log",
                  EarlierLogText("old"));
    // Names that must not count as the job's ordinary logs: an impossible stamp, another job's
    // log, a lower-case job name and a name without a stamp.
    const std::set<std::string> others = {
        "Nightly_2020_13_45_99_99_99.log",  // no valid date: older than any
        "Weekly_2019_01_01_00_00_00.log", "nightly_2019_01_01_00_00_00.log", "Nightly_notes.log"};
    for (const std::string& name : others)
        WriteFile(dst_ + name, EarlierLogText("other"));

    const CliResult result = Run({"-b"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const std::string newest = NewestLog(dst_, "Nightly");
    // Seven candidates remain: five earlier logs, the invalid-stamp log and the new log. Keeping
    // three leaves the new log and days 4 and 5; days 1 to 3 and the invalid-stamp log are
    // removed.
    std::set<std::string> expected = {"Nightly_2020_01_04_00_00_00.log",
                                      "Nightly_2020_01_05_00_00_00.log",
                                      newest.substr(dst_.size())};
    // All other names survive; only the invalid-stamp name is dropped, because it counts as the
    // job's oldest log.
    for (const std::string& name : others) {
        if (name != "Nightly_2020_13_45_99_99_99.log")
            expected.insert(name);
    }
#ifdef _WIN32
    // Windows' names ignore case: "nightly_..." is the job's older log.
    expected.erase("nightly_2019_01_01_00_00_00.log");
#endif
    // Compared as sets, so the order of the directory listing does not matter.
    const std::vector<std::string> found = NamesContaining(dst_, ".log");
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
}

// --- A full target ------------------------------------------------------------------------------

TEST_F(CliJobTest, AFullTargetKeepsTheOldCopyAndLeavesNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a size-limited tmpfs as the target";
#else
    // SmallFileSystem mounts a size-limited tmpfs on dst_. The test is skipped when the mount
    // fails, as it does without root.
    const SmallFileSystem target(dst_, "1m");
    if (!target.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(target.Error());
    // With BelowCommonRoot big.bin lies directly in dst_. The logs go elsewhere so they take no
    // space there and ListTree(dst_) holds only the copy.
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job_.logTarget = CBackupJob::kLogFixedPath;
    job_.logFixedPath = tree_.Dir("logs");
    // 300 KiB fits in the 1 MiB file system.
    const std::string v1(300 * 1024, '1');
    // 800 KiB beside the old 300 KiB copy needs 1100 KiB, more than the 1024 KiB available, so
    // writing the replacement fails.
    const std::string v2(800 * 1024, '2');
    Source("big.bin", v1);
    ASSERT_EQ(Run({"-b"}).exitCode, 0);

    // The new copy does not fit beside the old one.
    Source("big.bin", v2, kSourceTime + 10);
    const CliResult full = Run({"-b"});
    EXPECT_EQ(full.exitCode, kResultErrors) << full.err;
    // The old copy keeps both its content and its time, so the next run still sees it as outdated
    // and copies it again.
    EXPECT_EQ(ReadFile(Copy("big.bin")), v1);
    EXPECT_EQ(TimeOf(Copy("big.bin")), kSourceTime);
    // Only big.bin remains: the failed replacement leaves no temporary file behind.
    EXPECT_EQ(ListTree(dst_), std::vector<std::string>{"big.bin"});
    const LogFile failed = ReadLog(NewestLog(job_.logFixedPath, "Nightly"));
    EXPECT_EQ(Value(failed, "BackupSummary", "BackupErrors"), "1");
    const std::vector<LogEntry> errors = Entries(failed, "BackupErrors");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].at("TargetState"), "2");
    // The error entry carries ENOSPC, the system's no-space-left code, as its result.
    EXPECT_EQ(errors[0].at("BackupResult"), std::to_string(ENOSPC));

    // What a run interrupted by a power cut would leave behind: the next
    // run clears it away and never counts it as a copy.
    const std::string leftover = WriteFile(dst_ + ".big.bin.vmtmp-Ab12Cd", "partial");
    // 4 MiB gives room for the 800 KiB copy next to the old one and the leftover.
    ASSERT_TRUE(target.Resize("4m"));
    const CliResult next = Run({"-b", "-c"});
    EXPECT_EQ(next.exitCode, kResultNoError) << next.err;
    EXPECT_EQ(ReadFile(Copy("big.bin")), v2);
    EXPECT_EQ(ListTree(dst_), std::vector<std::string>{"big.bin"});
    const LogFile done = ReadLog(NewestLog(job_.logFixedPath, "Nightly"));
    EXPECT_EQ(Value(done, "BackupSummary", "CopiedFiles"), "1");
    // FilesToDelete 0: the leftover was cleared away before the cleanup could count it as a copy
    // to delete.
    EXPECT_EQ(Value(done, "CleanupSummary", "FilesToDelete"), "0");
#endif
}

}  // namespace
}  // namespace vm::test
