/*
 * Tests CLogFigures, which pulls the nine summary figures shown for a log out of its text,
 * whichever of the two log formats wrote it. It also reads just the head of a log file. FromText
 * matches either the human-readable labels or the machine-readable keys. A figure that is missing,
 * or negative other than the result code, shows as "-". One test builds both forms of the same
 * run's log and expects equal cells.
 */
#include "presentation/log_view/log_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_options.h"
#include "engine/run_state.h"
#include "log/log_builder.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

using Cells = CLogFigures::Cells;

// Joins with "\r\n" between lines and none at either end, as a log file's text has them.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

TEST(LogFigures, FromEitherForm) {
    struct Case {
        const char* what;
        std::string text;
        Cells cells;
    };
    // Cell order is result code, total files, files to copy, copied files, backup errors, source
    // access errors, files to delete, deleted files, cleanup errors. Note that the fifth cell
    // takes the backup errors and the sixth the source access errors, the reverse of their order
    // in the text.
    const Case cases[] = {
        {"human-readable",
         "*** Job Summary ***\r\nResult code: 1 (There were errors)\r\n\r\n"
         "Total files in backup set: 12\r\nFiles to copy: 5\r\nCopied files: 4\r\n"
         "Source access errors: 2\r\nBackup errors: 1\r\n\r\nFiles to delete: 3\r\n"
         "Deleted files: 3\r\nCleanup errors: 0",
         {"1", "12", "5", "4", "1", "2", "3", "3", "0"}},
        {"machine-readable",
         "[JobSummary]\r\nBackupResult=1\r\n\r\n[BackupSummary]\r\nTotalFiles=12\r\n"
         "FilesToCopy=5\r\nCopiedFiles=4\r\nSourceAccessErrors=2\r\nBackupErrors=1\r\n\r\n"
         "[CleanupSummary]\r\nFilesToDelete=3\r\nDeletedFiles=3\r\nCleanupErrors=0",
         {"1", "12", "5", "4", "1", "2", "3", "3", "0"}},
        {"job summary only",
         "[JobSummary]\r\nJobName=Daily\r\nBackupResult=100",
         {"100", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"phases that did not complete",
         "BackupResult=-5\r\nTotalFiles=-1\r\nFilesToCopy=-1\r\nCopiedFiles=0\r\n"
         "BackupErrors=-1",
         {"-5", "-", "-", "0", "-", "-", "-", "-", "-"}},
        {"the entries' keys are no figures",
         "[BackupErrors]\r\nSource_0=/a\r\nBackupResult_0=13",
         {"-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"white space before the number, text after it",
         "Result code:    7x\r\nTotalFiles=\r\nFilesToCopy=\r\n 2",
         {"7", "0", "2", "-", "-", "-", "-", "-", "-"}},
        {"nothing", "", {"-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLogFigures::FromText(c.text), c.cells) << c.what;
}

TEST(LogFigures, BothFormsOfOneRunGiveTheSameFigures) {
    RunState run;
    run.job.jobPath = "/jobs/Daily.vmj";
    run.runOperation = RunOperation::kBackupAndCleanup;
    run.resultCode = 1;
    RunStatistics& s = run.statistics;
    s.sourceScanComplete = s.checkComplete = s.cleanupScanComplete = true;
    s.totalFiles = 50;
    s.filesToCopy = 7;
    s.copiedFiles = 6;
    s.filesToDelete = 4;
    s.deletedFiles = 2;
    run.job.logFormat = CBackupJob::kLogHumanReadable;
    const Cells human = CLogFigures::FromText(Joined(BuildRunLog(run)));
    run.job.logFormat = CBackupJob::kLogMachineReadable;
    const Cells machine = CLogFigures::FromText(Joined(BuildRunLog(run)));
    // No error counts were set, yet the cells expect 1 backup error and 2 cleanup errors, the
    // differences 7 − 6 and 4 − 2.
    EXPECT_EQ(human, (Cells{"1", "50", "7", "6", "1", "0", "4", "2", "2"}));
    EXPECT_EQ(machine, human);
}

TEST(LogFigures, ReadHeadStopsBeyondItsLength) {
    TempDir temp("vm_logfigures_");
    const std::string filler(600, 'a');
    const std::string path =
        temp.Write("a.log",
                   "\xEF\xBB\xBF"
                   "BackupResult=3\r\n" +
                       filler + "\r\n" + filler + "\r\nTotalFiles=4\r\n" + filler);
    std::string head;
    ASSERT_TRUE(CLogFigures::ReadHead(path, head));
    // The byte-order mark is dropped, and the head ends after the second filler line, before its
    // line break, so TotalFiles lies beyond it and cell 1 is "-".
    EXPECT_EQ(head, "BackupResult=3\r\n" + filler + "\r\n" + filler);
    EXPECT_EQ(CLogFigures::FromText(head)[1], "-");

    const std::string shortLog = temp.Write("b.log",
                                            "\xEF\xBB\xBF"
                                            "BackupResult=3\r\nTotalFiles=4");
    ASSERT_TRUE(CLogFigures::ReadHead(shortLog, head));
    // A log shorter than the head comes back whole, without its mark.
    EXPECT_EQ(head, "BackupResult=3\r\nTotalFiles=4");
    // A missing file makes ReadHead return false.
    EXPECT_FALSE(CLogFigures::ReadHead(temp.PathOf("missing.log"), head));
}

}  // namespace
}  // namespace vm
