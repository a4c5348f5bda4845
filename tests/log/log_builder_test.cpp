/*
 * Checks BuildRunLog, which turns a finished RunState into log lines in one of two formats. The
 * machine-readable format uses "[Section]" headers and Key=value lines, and the human-readable one
 * uses "*** Title ***" headers and labeled lines. FillRun sets up one fixed backup-and-cleanup
 * run, each test changes a few fields, and Build picks the format before building. A multi-line
 * entry is a single element whose lines are joined by "\r\n", and a lone empty element separates
 * sections and entries. The tests pin the whole output, the -1 of unfinished phases, which
 * sections appear, and how entries, codes and paths are written.
 */
#include "log/log_builder.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/run_options.h"
#include "engine/run_state.h"
#include "log/result_code_text.h"

namespace vm {
namespace {

CDateTime At(int year, int month, int day, int hour, int minute, int second) {
    CDateTime time;
    time.SetDate(year, month, day);
    time.SetTime(hour, minute, second);
    return time;
}

// The state code means the copy target's state or the cleanup source's state, depending on the
// list. A result of 0 counts as success. The packer, when given, ties the entry to an archive.
ENTRY Entry(std::string path, std::int32_t state, std::int32_t result,
            CFilePacker* packer = nullptr) {
    ENTRY entry;
    entry.Path = std::move(path);
    entry.State = state;
    entry.Result = result;
    entry.Packer = packer;
    return entry;
}

// A finished backup-and-cleanup run with successes and failures of every
// kind, one file name not being valid UTF-8.
void FillRun(RunState& run) {
    // The logs name the job "Daily", which is this path without its directory and extension.
    run.job.jobPath = "/jobs/Daily.vmj";
    // With the full-path layout, a source maps to targetRoot plus the path without its leading
    // slash, so /home/u/c.txt becomes /backup/home/u/c.txt.
    run.job.subdirectories = CBackupJob::kLayoutFullPath;
    run.job.logContent = CBackupJob::kLogSummary | CBackupJob::kLogErrors | CBackupJob::kLogActions;
    run.runOperation = RunOperation::kBackupAndCleanup;
    run.resultCode = 1;
    run.targetRoot = "/backup/";
    run.commonDirectory = CFileName("/home/u/");

    RunStatistics& s = run.statistics;
    // Start and end are 1 h 2 min 5 s apart, which the golden logs show as ElapsedTime=3725 and as
    // 01:02:05.
    s.startTime = At(2024, 5, 17, 13, 45, 10);
    s.endTime = At(2024, 5, 17, 14, 47, 15);
    s.sourceScanComplete = s.checkComplete = s.cleanupScanComplete = true;
    s.totalFiles = 5;
    s.totalBytes = 3145728;
    s.filesToCopy = 3;
    s.bytesToCopy = 1572864;
    s.copiedFiles = 2;
    s.copiedBytes = 1048576;
    // copyStart and copyEnd are 2000 apart, and 1048576 copied bytes come out as 524288 bytes per
    // second. So the span counts as 2 s, that is in milliseconds.
    s.copyStart = 1000;
    s.copyEnd = 3000;
    s.filesToDelete = 2;
    s.bytesToDelete = 300;
    s.deletedFiles = 1;
    s.deletedBytes = 100;

    // The result code picks the section: nonzero entries go to the error sections and zero ones to
    // the action sections. The access error appears only under SourceAccessErrors.
    run.accessErrorList.InsertOrReplace(Entry("/home/u/locked/", 0, EACCES));
    run.copyList.InsertOrReplace(Entry("/home/u/a.txt", 1, 0));
    // The \xFF byte is not valid UTF-8 and must come out as the escaped text \xFF in both formats.
    run.copyList.InsertOrReplace(Entry("/home/u/b\xFF.txt", 2, 0));
    run.copyList.InsertOrReplace(Entry("/home/u/c.txt", 3, ENOSPC));
    // The delete list holds target paths, and the log gets each Source by taking targetRoot off,
    // as gone.txt shows below.
    run.deleteList.InsertOrReplace(Entry("/backup/home/u/gone.txt", 1, 0));
    run.deleteList.InsertOrReplace(Entry("/backup/home/u/old.txt", 2, EACCES));
}

// Sets the format on the job and builds. The run is changed in place, so later Builds on the same
// run keep this format.
std::vector<std::string> Build(RunState& run, std::int32_t format) {
    run.job.logFormat = format;
    return BuildRunLog(run);
}

// Entry indices restart at 0 in each section: c.txt is Source_0 under BackupErrors, and a.txt is
// Source_0 under BackupActions.
TEST(LogBuilderTest, MachineReadableGolden) {
    RunState run;
    FillRun(run);
    const std::vector<std::string> expected = {
        "[JobSummary]",
        "JobName=Daily",
        "JobStart=2024 05 17 13 45 10",
        "JobEnd=2024 05 17 14 47 15",
        "ElapsedTime=3725",
        "BackupResult=1",
        "",
        "[BackupSummary]",
        "TotalFiles=5",
        "TotalBytes=3145728",
        "FilesToCopy=3",
        "BytesToCopy=1572864",
        "CopiedFiles=2",
        "CopiedBytes=1048576",
        "BytesPerSecond=524288",
        "SourceAccessErrors=1",
        "BackupErrors=1",
        "",
        "[CleanupSummary]",
        "FilesToDelete=2",
        "BytesToDelete=300",
        "DeletedFiles=1",
        "DeletedBytes=100",
        "CleanupErrors=1",
        "",
        "[SourceAccessErrors]",
        "SourceDirectory_0=/home/u/locked/\r\nAccessResult_0=13",
        "",
        "[BackupErrors]",
        "Source_0=/home/u/c.txt\r\nTarget_0=/backup/home/u/c.txt\r\nTargetState_0=3\r\n"
        "BackupResult_0=28",
        "",
        "[CleanupErrors]",
        "Source_0=/home/u/old.txt\r\nTarget_0=/backup/home/u/old.txt\r\nSourceState_0=2\r\n"
        "CleanupResult_0=13",
        "",
        "[BackupActions]",
        "Source_0=/home/u/a.txt\r\nTarget_0=/backup/home/u/a.txt\r\nTargetState_0=1\r\n"
        "BackupResult_0=0",
        "",
        "Source_1=/home/u/b\\xFF.txt\r\nTarget_1=/backup/home/u/b\\xFF.txt\r\nTargetState_1=2\r\n"
        "BackupResult_1=0",
        "",
        "[CleanupActions]",
        "Source_0=/home/u/gone.txt\r\nTarget_0=/backup/home/u/gone.txt\r\nSourceState_0=1\r\n"
        "CleanupResult_0=0",
    };
    EXPECT_EQ(Build(run, CBackupJob::kLogMachineReadable), expected);
}

// Sizes get a MiB figure with two decimals, so 3145728 is 3.00 MiB and 300 bytes round to 0.00.
// States and result codes get their texts.
TEST(LogBuilderTest, HumanReadableGolden) {
    RunState run;
    FillRun(run);
    const std::vector<std::string> expected = {
        "*** Job Summary ***",
        "Job name: Daily",
        "Job started: 2024-05-17, 13:45:10",
        "Job finished: 2024-05-17, 14:47:15",
        "Elapsed time: 01:02:05",
        "Result code: 1 (There were errors)",
        "",
        "*** Backup Summary ***",
        "Total files in backup set: 5",
        "Total bytes in backup set: 3145728 (3.00 MiB)",
        "Files to copy: 3",
        "Bytes to copy: 1572864 (1.50 MiB)",
        "Copied files: 2",
        "Copied bytes: 1048576 (1.00 MiB)",
        "Speed: 0.50 MiB/s",
        "Source access errors: 1",
        "Backup errors: 1",
        "",
        "*** Cleanup Summary ***",
        "Files to delete: 2",
        "Bytes to delete: 300 (0.00 MiB)",
        "Deleted files: 1",
        "Deleted bytes: 100 (0.00 MiB)",
        "Cleanup errors: 1",
        "",
        "*** Source Access Errors ***",
        "Source directory: /home/u/locked/\r\nAccess result: 13 (Permission denied)",
        "",
        "*** Backup Errors ***",
        "Source: /home/u/c.txt\r\nTarget: /backup/home/u/c.txt\r\nTarget state: File is "
        "different\r\nBackup result: 28 (No space left on device)",
        "",
        "*** Cleanup Errors ***",
        "Source: /home/u/old.txt\r\nTarget: /backup/home/u/old.txt\r\nSource state: Source file "
        "not in backup set\r\nCleanup result: 13 (Permission denied)",
        "",
        "*** Backup Actions ***",
        "Source: /home/u/a.txt\r\nTarget: /backup/home/u/a.txt\r\nTarget state: File does not "
        "exist\r\nBackup result: 0 (Success)",
        "",
        "Source: /home/u/b\\xFF.txt\r\nTarget: /backup/home/u/b\\xFF.txt\r\nTarget state: File is "
        "outdated\r\nBackup result: 0 (Success)",
        "",
        "*** Cleanup Actions ***",
        "Source: /home/u/gone.txt\r\nTarget: /backup/home/u/gone.txt\r\nSource state: Source file "
        "does not exist\r\nCleanup result: 0 (Success)",
    };
    EXPECT_EQ(Build(run, CBackupJob::kLogHumanReadable), expected);
}

// The value of "Key=" in a machine-readable log, or "(missing)".
std::string ValueOf(const std::vector<std::string>& log, const std::string& key) {
    // Only the start of each element is matched, so the lines after an embedded "\r\n" in a
    // multi-line entry are never found. "(missing)" keeps an absent key apart from an empty value.
    for (const std::string& line : log) {
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return "(missing)";
}

// A counter prints -1 when the phase that produces it did not complete. Counts of work actually
// done, copied and deleted, keep their real value, which is 0 after a reset. Each case starts from
// FillRun and checks only the keys it lists.
TEST(LogBuilderTest, CountersOfIncompletePhasesAreMinusOne) {
    struct Case {
        const char* name;
        void (*change)(RunStatistics&);
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Case cases[] = {
        {"ended before the source scan (target not found)",
         [](RunStatistics& s) {
             s = RunStatistics();
             s.cleanupScanComplete = false;
         },
         {{"TotalFiles", "-1"},
          {"TotalBytes", "-1"},
          {"FilesToCopy", "-1"},
          {"BytesToCopy", "-1"},
          {"CopiedFiles", "0"},
          {"CopiedBytes", "0"},
          {"BytesPerSecond", "-1"},
          {"BackupErrors", "-1"},
          {"FilesToDelete", "-1"},
          {"BytesToDelete", "-1"},
          {"DeletedFiles", "0"},
          {"CleanupErrors", "-1"}}},
        {"stopped during the check",
         [](RunStatistics& s) {
             // Only the check is undone. TotalFiles and FilesToDelete still come from the
             // completed source and cleanup scans, while the counters that need the check print
             // -1.
             s.checkComplete = false;
             // A copyStart and copyEnd of -1 give no rate. The later cases show that zero elapsed
             // copy time, or an unset end, also gives -1.
             s.copyStart = s.copyEnd = -1;
         },
         {{"TotalFiles", "5"},
          {"TotalBytes", "3145728"},
          {"FilesToCopy", "-1"},
          {"BytesToCopy", "-1"},
          {"BytesPerSecond", "-1"},
          {"BackupErrors", "-1"},
          {"FilesToDelete", "2"}}},
        {"copy phase without measurable time",
         [](RunStatistics& s) { s.copyEnd = s.copyStart; },
         {{"BytesPerSecond", "-1"}, {"BackupErrors", "1"}}},
        {"copy phase not ended",
         [](RunStatistics& s) { s.copyEnd = -1; },
         {{"BytesPerSecond", "-1"}}},
        {"stopped during the cleanup scan",
         [](RunStatistics& s) { s.cleanupScanComplete = false; },
         {{"FilesToDelete", "-1"},
          {"BytesToDelete", "-1"},
          {"DeletedFiles", "1"},
          {"DeletedBytes", "100"},
          {"CleanupErrors", "-1"},
          {"FilesToCopy", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunState run;
        FillRun(run);
        c.change(run.statistics);
        const std::vector<std::string> log = Build(run, CBackupJob::kLogMachineReadable);
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(ValueOf(log, key), value) << key;
    }
}

// With sourceScanComplete false the byte total is -1, and with copyStart -1 there is no rate. Both
// lines show a bare -1 with no MiB figure or unit.
TEST(LogBuilderTest, HumanReadableShowsMinusOneWithoutUnits) {
    RunState run;
    FillRun(run);
    run.statistics.sourceScanComplete = false;
    run.statistics.copyStart = -1;
    const std::vector<std::string> log = Build(run, CBackupJob::kLogHumanReadable);
    EXPECT_NE(std::find(log.begin(), log.end(), "Total bytes in backup set: -1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Speed: -1"), log.end());
}

// Content bits 1, 2 and 4 switch on the summary, error and action groups, which keep that order.
// The operation drops the parts that did not run. Backup errors and actions need the check, and
// cleanup errors and actions need the cleanup scan, while source access errors need neither.
TEST(LogBuilderTest, SectionsFollowContentBitsOperationAndCompletedPhases) {
    const std::vector<std::string> summary = {"[JobSummary]", "[BackupSummary]",
                                              "[CleanupSummary]"};
    const std::vector<std::string> errors = {"[SourceAccessErrors]", "[BackupErrors]",
                                             "[CleanupErrors]"};
    const std::vector<std::string> actions = {"[BackupActions]", "[CleanupActions]"};
    // Concatenates header groups in the order given, to build the expected headers for combined
    // content bits.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        RunOperation operation;
        std::int32_t content;
        bool checkComplete;
        bool cleanupScanComplete;
        std::vector<std::string> headers;
    } cases[] = {
        {RunOperation::kBackupAndCleanup, 0, true, true, {}},
        {RunOperation::kBackupAndCleanup, 1, true, true, summary},
        {RunOperation::kBackupAndCleanup, 2, true, true, errors},
        {RunOperation::kBackupAndCleanup, 3, true, true, join({summary, errors})},
        {RunOperation::kBackupAndCleanup, 4, true, true, actions},
        {RunOperation::kBackupAndCleanup, 5, true, true, join({summary, actions})},
        {RunOperation::kBackupAndCleanup, 6, true, true, join({errors, actions})},
        {RunOperation::kBackupAndCleanup, 7, true, true, join({summary, errors, actions})},
        // Cleanup only: no backup summary, errors or actions.
        {RunOperation::kCleanup,
         7,
         false,
         true,
         {"[JobSummary]", "[CleanupSummary]", "[CleanupErrors]", "[CleanupActions]"}},
        {RunOperation::kCleanup, 6, false, true, {"[CleanupErrors]", "[CleanupActions]"}},
        // Backup only.
        {RunOperation::kBackup,
         7,
         true,
         false,
         {"[JobSummary]", "[BackupSummary]", "[SourceAccessErrors]", "[BackupErrors]",
          "[BackupActions]"}},
        // Both parts dropped ("Cancel All").
        {RunOperation::kNone, 7, false, false, {"[JobSummary]"}},
        // Neither the check nor the cleanup scan completed.
        {RunOperation::kBackupAndCleanup,
         7,
         false,
         false,
         {"[JobSummary]", "[BackupSummary]", "[CleanupSummary]", "[SourceAccessErrors]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "operation " << Bits(c.operation) << ", content " << c.content << ", check "
                     << c.checkComplete << ", cleanup scan " << c.cleanupScanComplete);
        RunState run;
        FillRun(run);
        run.runOperation = c.operation;
        run.job.logContent = c.content;
        run.statistics.checkComplete = c.checkComplete;
        run.statistics.cleanupScanComplete = c.cleanupScanComplete;
        const std::vector<std::string> log = Build(run, CBackupJob::kLogMachineReadable);

        std::vector<std::string> headers;
        // Collects the headers (elements starting with "[") in order and checks the spacing. Each
        // header after the first follows a blank element, and a blank is never first, never last
        // and never next to another blank.
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].starts_with("[")) {
                headers.push_back(log[i]);
                // Parts and sections are separated by exactly one blank line.
                if (i > 0) {
                    EXPECT_EQ(log[i - 1], "") << log[i];
                }
            }
            if (log[i].empty()) {
                EXPECT_GT(i, 0u);
                EXPECT_LT(i + 1, log.size());
                EXPECT_FALSE(i > 0 && log[i - 1].empty());
            }
        }
        EXPECT_EQ(headers, c.headers);
    }
}

// With the lists emptied, the human format fills each section with a placeholder line. The machine
// format leaves only the header before the blank. No summary bit is set, so both logs start at the
// first error section.
TEST(LogBuilderTest, SectionsWithoutEntries) {
    RunState run;
    FillRun(run);
    run.job.logContent = CBackupJob::kLogErrors | CBackupJob::kLogActions;
    run.accessErrorList = CFileArray();
    run.copyList = CFileArray();
    run.deleteList = CFileArray();

    const std::vector<std::string> human = {
        "*** Source Access Errors ***", "No errors occurred",   "",
        "*** Backup Errors ***",        "No errors occurred",   "",
        "*** Cleanup Errors ***",       "No errors occurred",   "",
        "*** Backup Actions ***",       "No actions performed", "",
        "*** Cleanup Actions ***",      "No actions performed",
    };
    EXPECT_EQ(Build(run, CBackupJob::kLogHumanReadable), human);

    const std::vector<std::string> machine = {
        "[SourceAccessErrors]", "", "[BackupErrors]",   "", "[CleanupErrors]", "",
        "[BackupActions]",      "", "[CleanupActions]",
    };
    EXPECT_EQ(Build(run, CBackupJob::kLogMachineReadable), machine);
}

// An empty jobPath gives "Untitled". Hours are not wrapped at 24: 13:45:10 on the 17th to 01:00:00
// on the 19th is 35 h 14 min 50 s. A code with no text keeps empty parentheses here.
TEST(LogBuilderTest, ResultCodesWithoutTextAndUntitledJobs) {
    RunState run;
    FillRun(run);
    run.job.jobPath.clear();
    run.job.logContent = CBackupJob::kLogSummary;
    run.resultCode = 42;
    run.statistics.endTime = At(2024, 5, 19, 1, 0, 0);  // more than a day
    const std::vector<std::string> log = Build(run, CBackupJob::kLogHumanReadable);
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[1], "Job name: Untitled");
    EXPECT_EQ(log[4], "Elapsed time: 35:14:50");
    EXPECT_EQ(log[5], "Result code: 42 ()");
}

// The members carry the same packer as the archive entry in archiveList, and their Target is that
// archive's path rather than a mapped file path. The added flag is 536870912, since + 2 prints as
// 536870914, and it selects the archive texts. Both results are nonzero, so both entries are
// errors.
TEST(LogBuilderTest, ArchiveMembersNameTheirArchiveAndArchiveTexts) {
    RunState run;
    FillRun(run);
    run.job.compressionEnable = true;
    run.job.logContent = CBackupJob::kLogErrors;
    int packerObject = 0;  // stands for a packer; never used through the pointer
    auto* packer = reinterpret_cast<CFilePacker*>(&packerObject);
    run.archiveList.InsertOrReplace(Entry("/backup/home/u/Files.zip", 0, 0, packer));
    run.copyList = CFileArray();
    run.copyList.InsertOrReplace(Entry("/home/u/a.txt", 2, kArchiveEngineFlag + 2, packer));
    run.deleteList = CFileArray();
    run.deleteList.InsertOrReplace(
        Entry("/backup/home/u/gone.txt", 1, kArchiveEngineFlag + 255, packer));
    run.accessErrorList = CFileArray();

    const std::vector<std::string> log = Build(run, CBackupJob::kLogHumanReadable);
    const std::vector<std::string> expected = {
        "*** Source Access Errors ***",
        "No errors occurred",
        "",
        "*** Backup Errors ***",
        "Source: /home/u/a.txt\r\nTarget: /backup/home/u/Files.zip\r\nTarget state: File is "
        "outdated\r\nBackup result: 536870914 (Fatal error)",
        "",
        "*** Cleanup Errors ***",
        "Source: /home/u/gone.txt\r\nTarget: /backup/home/u/Files.zip\r\nSource state: Source "
        "file does not exist\r\nCleanup result: 536871167 (Aborted by user)",
    };
    EXPECT_EQ(log, expected);
}

// /elsewhere/x.txt is not under targetRoot, so no source can be derived and Source_0 is empty. The
// log has only two lines: the CleanupActions header and this entry.
TEST(LogBuilderTest, CleanupEntryOutsideTheLayoutHasAnEmptySource) {
    RunState run;
    FillRun(run);
    run.job.logContent = CBackupJob::kLogActions;
    run.runOperation = RunOperation::kCleanup;
    run.deleteList = CFileArray();
    run.deleteList.InsertOrReplace(Entry("/elsewhere/x.txt", 1, 0));
    const std::vector<std::string> log = Build(run, CBackupJob::kLogMachineReadable);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1],
              "Source_0=\r\nTarget_0=/elsewhere/x.txt\r\nSourceState_0=1\r\nCleanupResult_0=0");
}

}  // namespace
}  // namespace vm
