/*
 * Turns a run into its log's elements. BuildRunLog picks the machine-readable or human-readable
 * form from the job. CRunLogBuilder then writes the parts that the job's content bits select
 * (summary, errors, actions) in that order, followed by the notes. Each list part is a header
 * followed by the entries of one of the run's lists, filtered by result code and formatted by a
 * CLogEntryFormat member function. Parts are split by Separate, which only sets a pending flag in
 * CLogLines, so repeated calls never add extra blank lines.
 */
#include "log/log_builder.h"

#include "base/text_id.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "job/backup_job.h"
#include "log/log_entry_format.h"
#include "log/log_lines.h"
#include "log/log_summary.h"
#include "log/log_text_escape.h"

namespace vm {

namespace {

using EntryLines = std::vector<LogEntryLine> (CLogEntryFormat::*)(const ENTRY&) const;

struct Section {
    std::string_view name;  // machine-readable header
    TextId textId;          // human-readable header
    TextId emptyTextId;     // human-readable line of a section without entries
};

class CRunLogBuilder {
public:
    CRunLogBuilder(const RunState& run, CLogLines& out)
        : run_(run), out_(out), statistics_(run.Statistics()), format_(run) {}

    void Build() {
        const std::int32_t content = run_.job.logContent;
        if (content & CBackupJob::kLogSummary) {
            AppendSummary(out_, run_, statistics_);
            out_.Separate();
        }
        if (content & CBackupJob::kLogErrors) {
            AppendErrors();
            out_.Separate();
        }
        if (content & CBackupJob::kLogActions)
            AppendActions();
        AppendNotes();
    }

private:
    bool Backup() const { return run_.HasOperation(RunOperation::kBackup); }
    bool Cleanup() const { return run_.HasOperation(RunOperation::kCleanup); }

    void AppendErrors() {
        if (Backup()) {
            AppendSection(
                {"SourceAccessErrors", TextId::kLogSourceAccessErrorsSection, TextId::kLogNoErrors},
                run_.accessErrorList, &CLogEntryFormat::AccessError, nullptr);
            // The backup list is reported only when its check completed; otherwise only the source
            // access errors appear.
            if (statistics_.checkComplete) {
                out_.Separate();
                AppendSection(
                    {"BackupErrors", TextId::kLogBackupErrorsSection, TextId::kLogNoErrors},
                    run_.copyList, &CLogEntryFormat::BackupEntry, Failed);
            }
        }
        // Cleanup errors appear only when the cleanup scan completed.
        if (Cleanup() && statistics_.cleanupScanComplete) {
            out_.Separate();
            AppendSection({"CleanupErrors", TextId::kLogCleanupErrorsSection, TextId::kLogNoErrors},
                          run_.deleteList, &CLogEntryFormat::CleanupEntry, Failed);
        }
    }

    void AppendActions() {
        if (Backup() && statistics_.checkComplete) {
            AppendSection(
                {"BackupActions", TextId::kLogBackupActionsSection, TextId::kLogNoActions},
                run_.copyList, &CLogEntryFormat::BackupEntry, Succeeded);
        }
        if (Cleanup() && statistics_.cleanupScanComplete) {
            // If the backup actions were skipped, this Separate only sets the already pending flag
            // again, so a single blank line still follows the errors part.
            out_.Separate();
            AppendSection(
                {"CleanupActions", TextId::kLogCleanupActionsSection, TextId::kLogNoActions},
                run_.deleteList, &CLogEntryFormat::CleanupEntry, Succeeded);
        }
    }

    // What the run left alone and why; whatever the job asks the log to
    // hold, as it explains what the run did not do.
    void AppendNotes() {
        if (run_.logNotes.empty())
            return;
        out_.Separate();
        out_.Header("Notes", TextId::kLogNotes);
        int index = 0;
        for (const std::string& note : run_.logNotes) {
            const std::string text = EscapeForLog(note);
            // Notes are numbered from 0 and, unlike section entries, are not split by blank lines.
            // Each note is escaped once and used for both forms.
            out_.Entry({LogEntryLine{"Note", TextId::kLogNote, text, text}}, index++);
        }
    }

    // An entry failed when its result code is non-zero. Succeeded is the exact complement, so an
    // entry lands in either the errors or the actions of a list, never both.
    static bool Failed(const ENTRY& entry) { return entry.Result != 0; }
    static bool Succeeded(const ENTRY& entry) { return entry.Result == 0; }

    // The header, then the selected entries numbered from 0 and separated by
    // blank lines.
    void AppendSection(const Section& section, const CFileArray& list, EntryLines lines,
                       bool (*selected)(const ENTRY&)) {
        out_.Header(section.name, section.textId);
        int index = 0;
        for (const ENTRY& entry : list) {
            // A null filter keeps every entry, as for the source access errors.
            if (selected != nullptr && !selected(entry))
                continue;
            // The index counts selected entries only. For example, if only the second and fourth
            // entries failed, they are numbered 0 and 1.
            if (index > 0)
                out_.Separate();
            out_.Entry((format_.*lines)(entry), index);
            ++index;
        }
        // With nothing selected, the human form gets the empty-section line, while the machine
        // form keeps only the header.
        if (index == 0)
            out_.HumanText(section.emptyTextId);
    }

    const RunState& run_;
    CLogLines& out_;
    const RunStatistics statistics_;
    const CLogEntryFormat format_;
};

}  // namespace

std::vector<std::string> BuildRunLog(const RunState& run) {
    // Any other format value gives the human-readable form.
    CLogLines out(run.job.logFormat == CBackupJob::kLogMachineReadable);
    CRunLogBuilder(run, out).Build();
    return out.TakeElements();
}

}  // namespace vm
