// End-to-end runs of the real vaultmoor-cli on temporary trees: the copy,
// its times and logs, the comparison rules, exit codes, confirmations
// without a terminal and interruption by a signal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "job/action.h"
#include "job/action_condition.h"
#include "job/backup_job.h"
#include "log/result_code_text.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the command-line program end to end through the CliJobTest fixture on temporary source and
// target trees. It checks copies, file and directory times, permissions, and both log formats line
// by line. Further tests cover log-name collisions, the outdated and different decisions with and
// without the two-second tolerance, and command-line and target errors with their exit codes.
// Others cover confirmations when no terminal is attached, and interruption by SIGINT or SIGTERM
// through a CliProcess. Tests set fields of job_ before a run and read the newest log afterwards.
// The constants name the TargetState values for outdated and different copies, and one mebibyte.
constexpr int kStateOutdated = 2;
constexpr int kStateDifferent = 3;
constexpr std::int64_t kMiB = 1048576;

// The digits of a log's time stamp as "YYYY MM DD hh mm ss", read from its
// file name.
std::string StampOfName(const std::string& path) {
    // A stamp like YYYY_MM_DD_hh_mm_ss has 19 characters and ends right before the 4-character
    // ".log". It therefore starts 19 + 4 = 23 characters from the end, which assumes the name ends
    // in exactly that pattern.
    std::string stamp = path.substr(path.size() - 23, 19);
    for (char& c : stamp) {
        // Underscores become spaces to match how the log's JobStart value is written.
        if (c == '_')
            c = ' ';
    }
    return stamp;
}

// --- The copy in each layout -------------------------------------------------

class CliLayoutTest : public CliJobTest, public ::testing::WithParamInterface<int> {};

// Runs once per layout. Copy() maps a source-relative path to its place in that layout, so the
// same checks hold for all three.
TEST_P(CliLayoutTest, CopiesTheTreeWithItsTimesAndLogsIt) {
    job_.subdirectories = GetParam();
    const std::string big(static_cast<size_t>(kMiB * 3 / 2), 'z');
    const std::vector<std::string> files = {Source("a.txt", "alpha"),
                                            Source("sub/b.txt", "bravo!", kSourceTime + 2),
                                            Source("sub/deep/c.bin", big, kSourceTime + 3)};
    // a.txt gets a time with a fractional part, so the WriteTimeOf comparison below also covers
    // sub-second precision.
    SetTime(files[0], kSourceTime + 1, 123456789);
#ifndef _WIN32
    // Unusual permissions on b.txt, compared with its copy's permissions on POSIX below.
    chmod(files[1].c_str(), 0640);
#endif
    tree_.Dir("src/empty");
    // Directory times are set after all files are written, since creating entries in a directory
    // would change its time again.
    SetTime(src_ + "sub", kSourceTime + 10);
    SetTime(src_ + "sub/deep", kSourceTime + 11);
    SetTime(src_ + "empty", kSourceTime + 12);

    const CliResult first = Run({"-b"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string logPath = NewestLog(dst_, "Nightly");
    EXPECT_THAT(first.out, HasSubstr("Backup finished!"));
    EXPECT_THAT(first.out, HasSubstr("Log file: " + logPath));

    // The target holds the copy's directories down to the tree and the log.
    const std::string top = SlashPath(Copy().substr(dst_.size()));
    // The expected tree starts with the log's name relative to dst_, then every directory leading
    // down to the copy root.
    std::vector<std::string> expected = {logPath.substr(dst_.size())};
    // Each slash in top marks a directory that must exist; for example, top "x/y/" yields "x/" and
    // "x/y/".
    for (size_t slash = top.find('/'); slash != std::string::npos; slash = top.find('/', slash + 1))
        expected.push_back(top.substr(0, slash + 1));
    for (const char* below :
         {"a.txt", "empty/", "sub/", "sub/b.txt", "sub/deep/", "sub/deep/c.bin"})
        expected.push_back(top + below);
    // Sorted because ListTree returns its names in sorted order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListTree(dst_), expected);

    for (const std::string& source : files) {
        const std::string copy = Copy(source.substr(src_.size()));
        EXPECT_EQ(ReadFile(copy), ReadFile(source)) << copy;
        EXPECT_EQ(WriteTimeOf(copy), WriteTimeOf(source)) << copy;
#ifndef _WIN32
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(StatOf(copy).st_mode & 07777, StatOf(source).st_mode & 07777) << copy;
#endif
    }
    // Directory copies must carry the times set on their source directories above.
    for (const char* dir : {"sub", "sub/deep", "empty"})
        EXPECT_EQ(TimeOf(Copy(dir)), TimeOf(src_ + dir)) << dir;

    const LogFile log = ReadLog(logPath);
    ExpectLogBytes(log);
    // "alpha" is 5 bytes and "bravo!" is 6, plus 1572864 for c.bin: 1572875 in total.
    const std::string total = std::to_string(5 + 6 + big.size());
    // Entries beginning with "re:" are patterns for the values that depend on the clock.
    // BytesPerSecond may also be -1.
    std::vector<std::string> lines = {"[JobSummary]",
                                      "JobName=Nightly",
                                      "JobStart=" + StampOfName(logPath),
                                      R"(re:JobEnd=\d{4} \d\d \d\d \d\d \d\d \d\d)",
                                      R"(re:ElapsedTime=\d+)",
                                      "BackupResult=0",
                                      "",
                                      "[BackupSummary]",
                                      "TotalFiles=3",
                                      "TotalBytes=" + total,
                                      "FilesToCopy=3",
                                      "BytesToCopy=" + total,
                                      "CopiedFiles=3",
                                      "CopiedBytes=" + total,
                                      R"(re:BytesPerSecond=(-1|\d+))",
                                      "SourceAccessErrors=0",
                                      "BackupErrors=0",
                                      "",
                                      "[SourceAccessErrors]",
                                      "",
                                      "[BackupErrors]",
                                      "",
                                      "[BackupActions]"};
    // BackupActions entries are numbered from 0 in source order and separated by blank lines; the
    // first entry has no separator before it.
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            lines.emplace_back();
        const std::string n = std::to_string(i);
        lines.push_back("Source_" + n + "=" + files[i]);
        lines.push_back("Target_" + n + "=" + Copy(files[i].substr(src_.size())));
        lines.push_back("TargetState_" + n + "=1");
        lines.push_back("BackupResult_" + n + "=0");
    }
    ExpectLines(log, lines);

    // A second run finds every copy up to date and rewrites none of them.
#ifndef _WIN32
    std::map<std::string, ino_t> inodes;
    // Inode numbers of the copies. An unchanged inode after the second run shows the copy was
    // neither rewritten nor replaced.
    for (const std::string& source : files)
        inodes[source] = StatOf(Copy(source.substr(src_.size()))).st_ino;
#endif
    const CliResult second = Run({"-b"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const LogFile again = LatestLog();
    EXPECT_EQ(Value(again, "BackupSummary", "TotalFiles"), "3");
    EXPECT_EQ(Value(again, "BackupSummary", "FilesToCopy"), "0");
    EXPECT_EQ(Value(again, "BackupSummary", "CopiedFiles"), "0");
    EXPECT_TRUE(SectionLines(again, "BackupActions").empty());
#ifndef _WIN32
    for (const std::string& source : files)
        EXPECT_EQ(StatOf(Copy(source.substr(src_.size()))).st_ino, inodes[source]) << source;
#endif
}

INSTANTIATE_TEST_SUITE_P(Layouts, CliLayoutTest,
                         ::testing::Values(CBackupJob::kLayoutDriveDirectory,
                                           CBackupJob::kLayoutFullPath,
                                           CBackupJob::kLayoutBelowCommonRoot));

// --- The human-readable log ----------------------------------------------------

// Result code 0 with the system's text for it, as the human-readable log
// gives it (Windows' text differs between versions and Wine).
std::string SuccessText() {
#ifdef _WIN32
    // On Windows the expected text is built by CodeWithText, since the system's wording varies.
    return CodeWithText(0, false);
#else
    return "0 (Success)";
#endif
}

TEST_F(CliJobTest, HumanReadableLogHasEveryPartWithLabelsAndTexts) {
    job_.logFormat = CBackupJob::kLogHumanReadable;
    const std::string source = Source("a.bin", std::string(static_cast<size_t>(kMiB * 3 / 2), 'a'));
    // A 4-byte copy with no source, which the cleanup deletes; its 4 bytes show as 0.00 MiB.
    const std::string gone = WriteFile(Copy("gone.txt"), "old!");

    const CliResult result = Run({"-b", "-c"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Backup and cleanup finished!"));
    EXPECT_FALSE(Exists(gone));

    const LogFile log = LatestLog();
    ExpectLogBytes(log);
    ExpectLines(log, {"*** Job Summary ***",
                      "Job name: Nightly",
                      R"(re:Job started: \d{4}-\d\d-\d\d, \d\d:\d\d:\d\d)",
                      R"(re:Job finished: \d{4}-\d\d-\d\d, \d\d:\d\d:\d\d)",
                      R"(re:Elapsed time: \d\d:\d\d:\d\d)",
                      "Result code: 0 (No error)",
                      "",
                      "*** Backup Summary ***",
                      "Total files in backup set: 1",
                      "Total bytes in backup set: 1572864 (1.50 MiB)",
                      "Files to copy: 1",
                      "Bytes to copy: 1572864 (1.50 MiB)",
                      "Copied files: 1",
                      "Copied bytes: 1572864 (1.50 MiB)",
                      R"(re:Speed: (-1|\d+\.\d\d MiB/s))",
                      "Source access errors: 0",
                      "Backup errors: 0",
                      "",
                      "*** Cleanup Summary ***",
                      "Files to delete: 1",
                      "Bytes to delete: 4 (0.00 MiB)",
                      "Deleted files: 1",
                      "Deleted bytes: 4 (0.00 MiB)",
                      "Cleanup errors: 0",
                      "",
                      "*** Source Access Errors ***",
                      "No errors occurred",
                      "",
                      "*** Backup Errors ***",
                      "No errors occurred",
                      "",
                      "*** Cleanup Errors ***",
                      "No errors occurred",
                      "",
                      "*** Backup Actions ***",
                      "Source: " + source,
                      "Target: " + Copy("a.bin"),
                      "Target state: File does not exist",
                      "Backup result: " + SuccessText(),
                      "",
                      "*** Cleanup Actions ***",
                      "Source: " + src_ + "gone.txt",
                      "Target: " + gone,
                      "Source state: Source file does not exist",
                      "Cleanup result: " + SuccessText()});
}

// The name a log of the job "Nightly" started at `time` (local time) gets.
std::string LogNameAt(std::time_t time) {
    // The name has 8 + 19 + 4 = 31 characters, well within the 64-byte buffer.
    char name[64];
    std::strftime(name, sizeof name, "Nightly_%Y_%m_%d_%H_%M_%S.log", std::localtime(&time));
    return name;
}

// Earlier runs hold the names of every second around the start: the run
// takes the next free one and keeps its own log.
TEST_F(CliJobTest, LogNamesTakenByEarlierRunsMoveTheLogToTheNextFreeSecond) {
    Source("a.txt");
    // Every name from two seconds before now to twenty after is taken, 23 in all. Unless the run
    // starts more than 20 seconds later, its own second is already occupied.
    const std::time_t now = std::time(nullptr);
    std::set<std::string> taken;
    for (std::time_t second = now - 2; second <= now + 20; ++second)
        taken.insert(WriteFile(dst_ + LogNameAt(second), EarlierLogText("earlier run")));

    const CliResult result = Run({"-b"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The collisions must not show up as a log-file problem on standard error.
    EXPECT_THAT(result.err, Not(HasSubstr("log file")));
    const std::string newest = NewestLog(dst_, "Nightly");
    EXPECT_EQ(taken.count(newest), 0u) << newest;
    // The first free name is now + 21, one past the last taken second.
    EXPECT_EQ(newest, dst_ + LogNameAt(now + 21));
    EXPECT_EQ(Value(ReadLog(newest), "JobSummary", "BackupResult"), "0");
}

// --- Comparing with the copies --------------------------------------------------

// A copy changed after the first backup, and what the next backup finds.
struct CompareCase {
    const char* name;
    int copyOffset;           // seconds the copy's time lies after the source's
    const char* copyContent;  // nullptr: the copy keeps the source's content
    // Content the source is created with; after a copy the copy must hold exactly this.
    const char* sourceContent;
    int stateWithoutTolerance;  // 0: up to date
    int stateWithTolerance;     // with IgnoreTwoSeconds
};

// With the tolerance, times up to 2 s apart count as equal: older2 and older1 become up to date,
// while older3 stays outdated. newer1_other_size, now equal in time, becomes different by size. A
// copy newer by 2 s or more is never copied.
constexpr CompareCase kCompareCases[] = {
    {"older10.txt", -10, nullptr, "abc", kStateOutdated, kStateOutdated},
    {"older3.txt", -3, nullptr, "abc", kStateOutdated, kStateOutdated},
    {"older2.txt", -2, nullptr, "abc", kStateOutdated, 0},
    {"older1.txt", -1, nullptr, "abc", kStateOutdated, 0},
    {"newer2.txt", 2, nullptr, "abc", 0, 0},
    {"newer_other_size.txt", 10, "abcdef", "abc", 0, 0},
    {"same_time_other_size.txt", 0, "abcdef", "abc", kStateDifferent, kStateDifferent},
    {"newer1_other_size.txt", 1, "abcdef", "abc", 0, kStateDifferent},
    {"empty_source.txt", 0, "xyz", "", 0, 0},
    {"unchanged.txt", 0, nullptr, "abc", 0, 0},
};

// Size is only compared because alsoCheckFileSize is set; without it the other-size cases would
// never be different.
TEST_F(CliJobTest, FindsOutdatedAndDifferentCopiesWithAndWithoutTheTwoSecondRule) {
    job_.alsoCheckFileSize = true;
    for (const CompareCase& c : kCompareCases)
        Source(c.name, c.sourceContent);
    ASSERT_EQ(Run({"-b"}).exitCode, 0);

    // The edits are applied again before each of the two runs, because the previous run rewrote
    // every copy it found outdated or different.
    for (const bool tolerance : {false, true}) {
        SCOPED_TRACE(tolerance ? "IgnoreTwoSeconds" : "exact times");
        job_.ignoreTwoSeconds = tolerance;
        for (const CompareCase& c : kCompareCases) {
            const std::string copy = Copy(c.name);
            // Content changes only where the case gives some. The time is then set relative to the
            // source's kSourceTime, after any write that would move it.
            if (c.copyContent != nullptr)
                WriteFile(copy, c.copyContent);
            SetTime(copy, kSourceTime + c.copyOffset);
        }
        const CliResult result = Run({"-b"});
        ASSERT_EQ(result.exitCode, 0) << result.err;

        const std::map<std::string, LogEntry> actions =
            EntriesBySource(LatestLog(), "BackupActions");
        for (const CompareCase& c : kCompareCases) {
            const int expected = tolerance ? c.stateWithTolerance : c.stateWithoutTolerance;
            const auto found = actions.find(src_ + c.name);
            // A state of 0 means the file must have no action entry at all.
            if (expected == 0) {
                EXPECT_EQ(found, actions.end()) << c.name << " was copied";
                continue;
            }
            ASSERT_NE(found, actions.end()) << c.name << " was not copied";
            EXPECT_EQ(found->second.at("TargetState"), std::to_string(expected)) << c.name;
            EXPECT_EQ(found->second.at("BackupResult"), "0") << c.name;
            // A copied file gets the source's content and time back.
            EXPECT_EQ(ReadFile(Copy(c.name)), c.sourceContent) << c.name;
            EXPECT_EQ(TimeOf(Copy(c.name)), kSourceTime) << c.name;
        }
    }
}

// --- Exit codes ------------------------------------------------------------------

struct UsageCase {
    std::vector<std::string> args;  // "JOB" stands for the job file
    int exitCode;
    const char* errorText;  // on standard error; nullptr: none expected
    const char* outputText;
};

TEST_F(CliJobTest, CommandLineErrorsAndAMissingJobFileHaveTheirExitCodes) {
    const std::string missing = tree_.Root() + NativePath("jobs/Missing.vmj");
    // Command-line mistakes end with 64, a job file that cannot be loaded with 66, and --help and
    // a valid run with 0.
    const UsageCase cases[] = {
        {{"-b", "--bogus", "JOB"}, 64, "Unknown command line option.", nullptr},
        {{"-b", "-z", "JOB"}, 64, "Unknown command line option.", nullptr},
        {{"JOB"}, 64, "give -b (backup), -c (cleanup) or both", nullptr},
        {{"-b"}, 64, "Job file not specified.", nullptr},
        {{"-b", "JOB", "JOB"}, 64, "Multiple job files specified.", nullptr},
        {{"-b", "JOB", "--settings"}, 64, "--settings needs a file name.", nullptr},
        {{"-b", missing}, 66, nullptr, nullptr},
        {{"--help"}, 0, nullptr, "Usage: vaultmoor-cli [options] JOBFILE"},
        {{"-B", "-Q", "JOB"}, 0, nullptr, nullptr},
    };
    ASSERT_TRUE(job_.Save(jobPath_, false));
    for (const UsageCase& c : cases) {
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg == "JOB" ? jobPath_ : arg);
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliResult result = RunCli(args, Environment());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.errorText != nullptr) {
            EXPECT_THAT(result.err, HasSubstr(c.errorText));
        }
        if (c.outputText != nullptr) {
            EXPECT_THAT(result.out, HasSubstr(c.outputText));
        }
        // Only the unloadable job file is expected to give this message, followed by its path on
        // the next line.
        if (c.exitCode == 66) {
            EXPECT_THAT(result.err, HasSubstr("Unable to load job file\n" + missing));
        }
    }
    // -q keeps a good run silent on both streams.
    const CliResult quiet = RunCli({"-b", "-q", jobPath_}, Environment());
    // Both streams must be completely empty, not merely free of errors.
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

// A job whose target cannot be used ends with the target's result code.
TEST_F(CliJobTest, TargetProblemsEndWithTheirResultCodes) {
    Source("a.txt");
    const std::string file = WriteFile(tree_.Root() + "plain-file", "x");
    struct Case {
        std::string fixedPath;
        bool includes;
        int layout;
        int code;
    };
    // The three cases are an empty target path, a target below a plain file that cannot be
    // created, and a common-root layout with no include directory to derive the root from.
    const Case cases[] = {
        {"", true, CBackupJob::kLayoutFullPath, kResultTargetNotSpecified},
        {file + NativePath("/below/"), true, CBackupJob::kLayoutFullPath, kResultCantCreateTarget},
        // No include directory: the job's paths, not an ambiguous target.
        {dst_, false, CBackupJob::kLayoutBelowCommonRoot, kResultInvalidPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case sets every field it depends on, so no setting carries over from the previous
        // case.
        job_.targetFixedPath = c.fixedPath;
        job_.subdirectories = c.layout;
        job_.directories.Clear();
        if (c.includes)
            job_.directories.AddInclude(src_);
        const CliResult result = Run({"-b"});
        EXPECT_EQ(result.exitCode, c.code);
        EXPECT_THAT(result.err, HasSubstr(RunResultText(c.code)));
        // No case may produce a copy, whatever its error.
        EXPECT_FALSE(Exists(Copy("a.txt")));
    }
}

// --- Confirmations without a terminal ---------------------------------------------

struct ConfirmationCase {
    const char* name;
    bool cleanup;  // the cleanup's confirmation, else the backup's
    bool autoContinue;
    int action;
    bool yes;
    int exitCode;
    bool done;  // the confirmed step took place
};

TEST_F(CliJobTest, ConfirmationsWithoutATerminalFollowTheJobOrCancel) {
    const ConfirmationCase cases[] = {
        {"backup, no automatic choice", false, false, 0, false, kResultAborted, false},
        {"backup, no automatic choice, --yes", false, false, 0, true, 0, true},
        {"backup, skip", false, true, CBackupJob::kAutoSkipPhase, false, 0, false},
        {"backup, continue", false, true, CBackupJob::kAutoContinue, false, 0, true},
        {"backup, cancel", false, true, CBackupJob::kAutoCancelRun, false, kResultAborted, false},
        {"cleanup, no automatic choice", true, false, 0, false, kResultAborted, false},
        {"cleanup, no automatic choice, --yes", true, false, 0, true, 0, true},
    };
    for (const ConfirmationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts the same way: new.txt has a source but no copy, and stale.txt is a copy
        // without a source. The backup then has one file to copy and the cleanup one file to
        // delete.
        const std::string source = Source("new.txt");
        const std::string stale = WriteFile(Copy("stale.txt"), "s");
        std::remove(Copy("new.txt").c_str());
        CBackupJob::Confirmation confirmation;
        confirmation.confirm = true;
        confirmation.autoContinue = c.autoContinue;
        // Without a terminal the automatic choice applies at once.
        confirmation.autoContinueSeconds = 3600;
        confirmation.autoContinueAction = c.action;
        // Only one step asks for confirmation; the other gets a default Confirmation.
        job_.backupConfirmation = c.cleanup ? CBackupJob::Confirmation() : confirmation;
        job_.cleanupConfirmation = c.cleanup ? confirmation : CBackupJob::Confirmation();

        std::vector<std::string> args = {"-b", "-c"};
        if (c.yes)
            args.push_back("--yes");
        const CliResult result = Run(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // For a backup case, new.txt's copy exists exactly when the backup ran. For a cleanup
        // case, stale.txt exists exactly when the cleanup did not run, hence the inequality.
        EXPECT_EQ(Exists(c.cleanup ? stale : Copy("new.txt")), c.cleanup != c.done);
        if (c.exitCode == kResultAborted) {
            EXPECT_THAT(result.err,
                        HasSubstr(std::string("Run cancelled at the ") +
                                  (c.cleanup ? "cleanup" : "backup") + " confirmation"));
        } else {
            EXPECT_THAT(result.err, Not(HasSubstr("Run cancelled")));
        }
        // The hint about --yes is expected only when the cancellation came from having no
        // automatic choice.
        if (c.exitCode == kResultAborted && !c.autoContinue) {
            EXPECT_THAT(result.err, HasSubstr("use --yes"));
        }
        // A skipped or cancelled backup leaves no backup summary in the log.
        EXPECT_EQ(HasSection(LatestLog(), "BackupSummary"), c.cleanup || c.done)
            << ::testing::PrintToString(NamesContaining(dst_, ".log")) << result.out << result.err;
        std::remove(source.c_str());
    }
}

// --- Interruption -------------------------------------------------------------------

class CliSignalTest : public CliJobTest, public ::testing::WithParamInterface<int> {};

// Enough small files that the copy goes on long after the signal arrives
// (each copy is flushed to the disk), while the run stops within a few files.
constexpr int kSignalDirectories = 5;
// 5 × 1000 = 5000 files.
constexpr int kSignalFilesPerDirectory = 1000;

// A post-backup action that leaves a marker file, run whatever the result.
void AddMarkerAction(CBackupJob& job, const std::string& marker) {
    CAction action;
    action.type = kActionCommand;
    action.name = "Marker";
    action.command = "/usr/bin/touch";
    action.parameter = "\"" + marker + "\"";
    job.actions.AddOrReplace(action);
    // The action is registered with the always condition, so only the cancellation itself can keep
    // it from running.
    job.postBackupActions.Add(action.guid);
    job.postBackupConditions.push_back(CActionCondition{kConditionAlways, ""});
}

TEST_P(CliSignalTest, StopsTheRunWritesTheLogAndEndsWith100) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX signals; the marker action runs /usr/bin/touch";
#endif
    const std::string marker = tree_.Root() + "post-backup-action-ran";
    AddMarkerAction(job_, marker);
    for (int d = 0; d < kSignalDirectories; ++d) {
        const std::string dir = tree_.Dir("src/d" + std::to_string(d));
        for (int f = 0; f < kSignalFilesPerDirectory; ++f)
            WriteFile(dir + "f" + std::to_string(f), "some content");
    }
    ASSERT_TRUE(job_.Save(jobPath_, false));
    CliProcess process({"-b", jobPath_}, Environment());
    ASSERT_TRUE(process.Started());
    // The signal is sent only once the copy phase has started, after waiting up to 60 seconds for
    // its message.
    ASSERT_TRUE(
        process.WaitForOutput("Backup files from source to target...", std::chrono::seconds(60)));
#ifndef _WIN32
    // GetParam is SIGINT or SIGTERM, and both must lead to the same orderly stop.
    process.Signal(GetParam());
#endif
    const CliResult result = process.Finish();

    EXPECT_EQ(result.exitCode, kResultAborted) << result.err;
    EXPECT_THAT(result.err, HasSubstr("Interrupted"));
    const LogFile log = LatestLog();
    EXPECT_EQ(Value(log, "JobSummary", "BackupResult"), "100");
    const int total = kSignalDirectories * kSignalFilesPerDirectory;
    EXPECT_EQ(Value(log, "BackupSummary", "FilesToCopy"), std::to_string(total));
    // value_or("-1") turns a missing CopiedFiles into -1, which then fails the next check.
    const int copied = std::stoi(Value(log, "BackupSummary", "CopiedFiles").value_or("-1"));
    EXPECT_GE(copied, 0);
    EXPECT_LT(copied, total);
    // One action entry per copied file: the log was written up to the point where the run stopped.
    EXPECT_EQ(static_cast<int>(Entries(log, "BackupActions").size()), copied);

    // Every copy there is complete, and no temporary file stays.
    for (const std::string& name : ListTree(Copy())) {
        // No temporary file may remain, and every file present must be a complete copy.
        EXPECT_THAT(name, Not(HasSubstr(".vmtmp-")));
        if (name.back() != '/') {
            EXPECT_EQ(ReadFile(Copy(name)), "some content") << name;
        }
    }

    // A cancelled run runs no post-backup action; a finished one does.
    EXPECT_FALSE(Exists(marker)) << "a post-backup action ran after the signal";
    // A second run with an empty include completes and must run the action. This shows that the
    // marker was missing because of the cancellation, not because the action never works.
    job_.directories.Clear();
    job_.directories.AddInclude(tree_.Dir("empty"));
    ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);
    EXPECT_TRUE(Exists(marker)) << "the post-backup action never runs";
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             // Gives each instance a readable name instead of the signal's number.
                             return std::string(signal.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
}  // namespace vm::test
