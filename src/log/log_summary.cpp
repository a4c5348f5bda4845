/*
 * Appends a run's summary to a log as named values, each with a key, a text id, a raw form and a
 * human form. AppendSummary always writes the job part. It adds a backup part or a cleanup part,
 * each after a separator, only for the operations the run has. The numbers come from the
 * RunStatistics passed in, except the source access errors, which come from the run's list.
 */
#include "log/log_summary.h"

#include <string>

#include "base/str_printf.h"
#include "base/text_id.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "log/log_lines.h"
#include "log/log_path.h"
#include "log/log_text_escape.h"
#include "log/log_time_format.h"

namespace vm {

namespace {

// Turns milliseconds into MiB/s: bytes / (ms × 1048.576) equals bytes per second divided by
// 1048576.
constexpr double kBytesPerMiBPerMs = 1048.576;  // bytes per MiB / 1000

void AppendJobSummary(CLogLines& out, const RunState& run, const RunStatistics& s) {
    out.Header("JobSummary", TextId::kLogJobSummary);
    const std::string name = EscapeForLog(LogJobName(run.job.jobPath));
    out.Value("JobName", TextId::kLogJobName, name, name);
    out.Value("JobStart", TextId::kLogJobStarted, FormatLogTime(s.startTime, LogTimeForm::kMachine),
              FormatLogTime(s.startTime, LogTimeForm::kHuman));
    out.Value("JobEnd", TextId::kLogJobFinished, FormatLogTime(s.endTime, LogTimeForm::kMachine),
              FormatLogTime(s.endTime, LogTimeForm::kHuman));
    // Negative when the end lies before the start; FormatDuration then shows it with a leading
    // minus.
    const std::int64_t elapsed = SecondsBetween(s.startTime, s.endTime);
    out.Value("ElapsedTime", TextId::kLogElapsedTime, std::to_string(elapsed),
              FormatDuration(elapsed));
    const std::int32_t code = run.resultCode;
    out.Value("BackupResult", TextId::kLogResultCode, std::to_string(code),
              std::to_string(code) + " (" + RunResultText(code) + ")");
}

// Copied bytes per second of copy-phase time; -1 when the copy phase has no
// measured duration.
void AppendSpeed(CLogLines& out, const RunStatistics& s) {
    // The copy times are in milliseconds, as the × 1000 below shows, and a negative start or end
    // marks a copy phase without a measured time.
    const std::int64_t span = s.copyEnd - s.copyStart;
    if (s.copyStart < 0 || s.copyEnd < 0 || span <= 0) {
        out.Value("BytesPerSecond", TextId::kLogSpeed, "-1", "-1");
        return;
    }
    const std::int64_t bytes = s.copiedBytes;
    // bytes × 1000 / span, without the overflow of the product.
    const std::int64_t perSecond = bytes / span * 1000 + bytes % span * 1000 / span;
    out.Value("BytesPerSecond", TextId::kLogSpeed, std::to_string(perSecond),
              StrPrintf("%.2f MiB/s", static_cast<double>(bytes) /
                                          (static_cast<double>(span) * kBytesPerMiBPerMs)));
}

void AppendBackupSummary(CLogLines& out, const RunState& run, const RunStatistics& s) {
    out.Header("BackupSummary", TextId::kLogBackupSummary);
    // Each count is passed with the flag of the scan that produced it; the copied and deleted
    // counts pass true.
    out.Count("TotalFiles", TextId::kLogTotalFiles, s.sourceScanComplete, s.totalFiles);
    out.Bytes("TotalBytes", TextId::kLogTotalBytes, s.sourceScanComplete, s.totalBytes);
    out.Count("FilesToCopy", TextId::kLogFilesToCopy, s.checkComplete, s.filesToCopy);
    out.Bytes("BytesToCopy", TextId::kLogBytesToCopy, s.checkComplete, s.bytesToCopy);
    out.Count("CopiedFiles", TextId::kLogCopiedFiles, true, s.copiedFiles);
    out.Bytes("CopiedBytes", TextId::kLogCopiedBytes, true, s.copiedBytes);
    AppendSpeed(out, s);
    out.Count("SourceAccessErrors", TextId::kLogSourceAccessErrors, true,
              run.accessErrorList.Size());
    // Files to copy minus files copied, widened to 64 bits before subtracting. It rests on the
    // check, so it carries checkComplete.
    out.Count("BackupErrors", TextId::kLogBackupErrors, s.checkComplete,
              static_cast<std::int64_t>(s.filesToCopy) - s.copiedFiles);
}

void AppendCleanupSummary(CLogLines& out, const RunStatistics& s) {
    out.Header("CleanupSummary", TextId::kLogCleanupSummary);
    out.Count("FilesToDelete", TextId::kLogFilesToDelete, s.cleanupScanComplete, s.filesToDelete);
    out.Bytes("BytesToDelete", TextId::kLogBytesToDelete, s.cleanupScanComplete, s.bytesToDelete);
    out.Count("DeletedFiles", TextId::kLogDeletedFiles, true, s.deletedFiles);
    out.Bytes("DeletedBytes", TextId::kLogDeletedBytes, true, s.deletedBytes);
    out.Count("CleanupErrors", TextId::kLogCleanupErrors, s.cleanupScanComplete,
              static_cast<std::int64_t>(s.filesToDelete) - s.deletedFiles);
}

}  // namespace

void AppendSummary(CLogLines& out, const RunState& run, const RunStatistics& statistics) {
    AppendJobSummary(out, run, statistics);
    // A separator goes only between parts, so a run with just the job summary ends without one.
    if (run.HasOperation(RunOperation::kBackup)) {
        out.Separate();
        AppendBackupSummary(out, run, statistics);
    }
    if (run.HasOperation(RunOperation::kCleanup)) {
        out.Separate();
        AppendCleanupSummary(out, statistics);
    }
}

}  // namespace vm
