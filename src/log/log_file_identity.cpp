/*
 * Tells a run's log file apart from other files by checking the first kStartSize bytes read from
 * it. The same check applies to a path or to a directory entry.
 */
#include "log/log_file_identity.h"

#include <array>
#include <string_view>

#include "base/string_table.h"
#include "platform/file.h"

namespace vm {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The machine-readable headers of the log's parts and the numbers of their
// human-readable texts.
constexpr std::array<std::string_view, 7> kSections = {
    "[JobSummary]",    "[SourceAccessErrors]", "[BackupErrors]", "[CleanupErrors]",
    "[BackupActions]", "[CleanupActions]",     "[Notes]"};
constexpr std::array<TextId, 7> kSectionTexts = {TextId::kLogJobSummary,
                                                 TextId::kLogSourceAccessErrorsSection,
                                                 TextId::kLogBackupErrorsSection,
                                                 TextId::kLogCleanupErrorsSection,
                                                 TextId::kLogBackupActionsSection,
                                                 TextId::kLogCleanupActionsSection,
                                                 TextId::kLogNotes};

// How much of a file tells whether it is a log.
constexpr size_t kStartSize = 256;

// For example, the mark followed by "[BackupErrors]" and CR LF passes, and so does the mark alone
// as an empty log. A first line with no CR LF among the bytes read fails, since it cannot be
// compared whole.
bool IsRunLogStart(std::string_view start) {
    if (!start.starts_with(kBom))
        return false;
    std::string_view firstLine = start.substr(kBom.size());
    if (firstLine.empty())
        return true;
    const size_t end = firstLine.find("\r\n");
    if (end == std::string_view::npos)
        return false;
    firstLine = firstLine.substr(0, end);
    for (size_t i = 0; i < kSections.size(); ++i) {
        // Either form matches: the bracketed machine header, or the human text at the same
        // position in kSectionTexts.
        if (firstLine == kSections[i] || firstLine == LoadText(kSectionTexts[i]))
            return true;
    }
    return false;
}

}  // namespace

bool HasRunLogContent(const std::string& path) {
    return IsRunLogStart(ReadFileStart(path, kStartSize));
}

bool HasRunLogContent(const CDirectoryHandle& directory, std::string_view name) {
    return IsRunLogStart(ReadFileStartAt(directory, name, kStartSize));
}

}  // namespace vm
