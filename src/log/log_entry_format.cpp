#include "log/log_entry_format.h"

#include "engine/run_state.h"
#include "base/string_table.h"
#include "log/log_text_escape.h"
#include "log/result_code_text.h"

namespace vm {

namespace {

// Texts of the target states 0 to 4: "File state unknown" … "File is up to date".
constexpr int kTargetStateTexts[] = {1039, 1040, 1041, 1042, 1043};
// Texts of the source states 0 to 2: "Source file exists", "Source file does
// not exist", "Source file not in backup set".
constexpr int kSourceStateTexts[] = {1045, 1044, 1046};

template <size_t N>
std::string StateText(std::int32_t state, const int (&texts)[N]) {
    if (state >= 0 && static_cast<size_t>(state) < N)
        return std::string(LoadText(texts[state]));
    return std::to_string(state);
}

LogEntryLine ResultLine(std::string_view key, int labelId, const ENTRY& entry) {
    return {key, labelId, std::to_string(entry.Result),
            CodeWithText(entry.Result, entry.Packer != nullptr)};
}

LogEntryLine PathLine(std::string_view key, int labelId, std::string_view path) {
    std::string text = EscapeForLog(path);
    return {key, labelId, text, text};
}

}  // namespace

CLogEntryFormat::CLogEntryFormat(const RunState& run)
    : mapping_(TargetLayout::FromJob(run.job), run.targetRoot, run.commonDirectory.Path(),
               run.commonDirectory.Style()) {
    for (const ENTRY& archive : run.archiveList) {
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
    return {PathLine("SourceDirectory", 538, entry.Path), ResultLine("AccessResult", 539, entry)};
}

std::vector<LogEntryLine> CLogEntryFormat::BackupEntry(const ENTRY& entry) const {
    std::string target = ArchiveOf(entry);
    if (target.empty()) {
        target = entry.Packer != nullptr ? mapping_.ArchivePath(CFileName(entry.Path.Str()))
                                         : mapping_.MapToTarget(entry.Path);
    }
    const std::string state = StateText(entry.State, kTargetStateTexts);
    return {PathLine("Source", 542, entry.Path),
            PathLine("Target", 543, target),
            {"TargetState", 544, std::to_string(entry.State), state},
            ResultLine("BackupResult", 545, entry)};
}

std::vector<LogEntryLine> CLogEntryFormat::CleanupEntry(const ENTRY& entry) const {
    std::string target = ArchiveOf(entry);
    if (target.empty())
        target = entry.Path;
    const std::string source = mapping_.MapToSource(entry.Path).value_or(std::string());
    const std::string state = StateText(entry.State, kSourceStateTexts);
    return {PathLine("Source", 542, source),
            PathLine("Target", 543, target),
            {"SourceState", 562, std::to_string(entry.State), state},
            ResultLine("CleanupResult", 563, entry)};
}

}  // namespace vm
