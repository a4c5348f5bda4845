/*
 * Formats the entries of a run's lists for CLogLines, giving each line a key, a label and a
 * machine and a human value. The constructor maps each archive's packer to its archive path once.
 * Backup and cleanup entries of archive members then show that archive as their target. When the
 * packer has no archive entry, a path derived from the target mapping is used instead. States and
 * result codes appear as numbers in the machine form and as texts in the human form.
 */
#include "log/log_entry_format.h"

#include "base/string_table.h"
#include "engine/run_state.h"
#include "log/log_text_escape.h"
#include "log/result_code_text.h"

namespace vm {

namespace {

// Texts of the target states 0 to 4: "File state unknown" … "File is up to date".
constexpr TextId kTargetStateTexts[] = {TextId::kStateUnknown, TextId::kStateMissing,
                                        TextId::kStateOutdated, TextId::kStateDifferent,
                                        TextId::kStateUpToDate};
// Texts of the source states 0 to 2: "Source file exists", "Source file does
// not exist", "Source file not in backup set".
constexpr TextId kSourceStateTexts[] = {TextId::kStateSourceExists, TextId::kStateSourceMissing,
                                        TextId::kStateNotInBackupSet};

template <size_t N>
std::string StateText(std::int32_t state, const TextId (&texts)[N]) {
    // For example, target state 2 gives the text of kStateOutdated, while 5 or -1 lie outside the
    // table and are written as "5" or "-1".
    if (state >= 0 && static_cast<size_t>(state) < N)
        return std::string(LoadText(texts[state]));
    return std::to_string(state);
}

LogEntryLine ResultLine(std::string_view key, TextId labelId, const ENTRY& entry) {
    // The machine value is the bare code, while the human text also depends on whether the entry
    // belongs to an archive.
    return {key, labelId, std::to_string(entry.Result),
            CodeWithText(entry.Result, entry.Packer != nullptr)};
}

LogEntryLine PathLine(std::string_view key, TextId labelId, std::string_view path) {
    // The same escaped path serves both forms.
    std::string text = EscapeForLog(path);
    return {key, labelId, text, text};
}

}  // namespace

CLogEntryFormat::CLogEntryFormat(const RunState& run)
    : mapping_(TargetLayout::FromJob(run.job), run.targetRoot, run.commonDirectory.Path(),
               run.commonDirectory.Style()) {
    for (const ENTRY& archive : run.archiveList) {
        // Entries without a packer are skipped. emplace keeps the first path when two archives
        // share a packer.
        if (archive.Packer != nullptr)
            archivePaths_.emplace(archive.Packer, archive.Path);
    }
}

std::string CLogEntryFormat::ArchiveOf(const ENTRY& entry) const {
    if (entry.Packer == nullptr)
        return {};
    const auto found = archivePaths_.find(entry.Packer);
    return found != archivePaths_.end() ? found->second : std::string();
}

std::vector<LogEntryLine> CLogEntryFormat::AccessError(const ENTRY& entry) const {
    return {PathLine("SourceDirectory", TextId::kLogSourceDirectory, entry.Path),
            ResultLine("AccessResult", TextId::kLogAccessResult, entry)};
}

std::vector<LogEntryLine> CLogEntryFormat::BackupEntry(const ENTRY& entry) const {
    std::string target = ArchiveOf(entry);
    if (target.empty()) {
        // An archive member whose archive is not listed gets the archive path from the mapping,
        // and a plain file gets its mapped target path.
        target = entry.Packer != nullptr ? mapping_.ArchivePath(CFileName(entry.Path.Str()))
                                         : mapping_.MapToTarget(entry.Path);
    }
    const std::string state = StateText(entry.State, kTargetStateTexts);
    return {PathLine("Source", TextId::kLogSource, entry.Path),
            PathLine("Target", TextId::kLogTarget, target),
            {"TargetState", TextId::kLogTargetState, std::to_string(entry.State), state},
            ResultLine("BackupResult", TextId::kLogBackupResult, entry)};
}

std::vector<LogEntryLine> CLogEntryFormat::CleanupEntry(const ENTRY& entry) const {
    std::string target = ArchiveOf(entry);
    if (target.empty())
        target = entry.Path;
    // A target that does not map back to a source gives an empty source.
    const std::string source = mapping_.MapToSource(entry.Path).value_or(std::string());
    const std::string state = StateText(entry.State, kSourceStateTexts);
    return {PathLine("Source", TextId::kLogSource, source),
            PathLine("Target", TextId::kLogTarget, target),
            {"SourceState", TextId::kLogSourceState, std::to_string(entry.State), state},
            ResultLine("CleanupResult", TextId::kLogCleanupResult, entry)};
}

}  // namespace vm
