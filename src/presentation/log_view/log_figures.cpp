/*
 * Reads the start of a log file and extracts nine key figures from it. ReadHead gathers the first
 * lines into one string. FromText searches that string for each figure's localised label, then for
 * its machine key, and parses the number that follows. The order of kKeys fixes the order of the
 * Cells array.
 */
#include "presentation/log_view/log_figures.h"

#include <algorithm>

#include "base/string_table.h"
#include "base/utf8_file.h"
#include "presentation/widgets/leading_number.h"

namespace vm {

namespace {

struct FigureKey {
    TextId labelText;             // the label of the human-readable form
    std::string_view machineKey;  // the key of the machine-readable form
    bool negativeShown;           // a negative value is shown, not "-"
};

// The entries follow the order of Cells. Only the result code may show a negative number.
constexpr std::array<FigureKey, CLogFigures::kCount> kKeys{{
    {TextId::kLogResultCode, "BackupResult=", true},
    {TextId::kLogTotalFiles, "TotalFiles=", false},
    {TextId::kLogFilesToCopy, "FilesToCopy=", false},
    {TextId::kLogCopiedFiles, "CopiedFiles=", false},
    {TextId::kLogBackupErrors, "BackupErrors=", false},
    {TextId::kLogSourceAccessErrors, "SourceAccessErrors=", false},
    {TextId::kLogFilesToDelete, "FilesToDelete=", false},
    {TextId::kLogDeletedFiles, "DeletedFiles=", false},
    {TextId::kLogCleanupErrors, "CleanupErrors=", false},
}};

// Where the value after `key` begins; npos when the text lacks the key.
size_t ValueAfter(std::string_view text, std::string_view key) {
    // An empty key would be found at position 0, so it is treated as absent.
    if (key.empty())
        return std::string_view::npos;
    const size_t at = text.find(key);
    return at == std::string_view::npos ? at : at + key.size();
}

}  // namespace

bool CLogFigures::ReadHead(const std::string& path, std::string& head) {
    CUTF8File file;
    if (!file.OpenRead(path))
        return false;
    head.clear();
    std::string line;
    bool first = true;
    // The size is checked before each read, so the line that crosses kHeadLength is still appended
    // and reading stops after it.
    while (head.size() <= kHeadLength && file.ReadString(line)) {
        if (!first)
            head += "\r\n";
        head += line;
        first = false;
    }
    return true;
}

CLogFigures::Cells CLogFigures::FromText(std::string_view text) {
    Cells cells;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const FigureKey& key = kKeys[i];
        // Only the first occurrence of a key counts.
        size_t value = ValueAfter(text, LoadText(key.labelText));
        if (value == std::string_view::npos)
            value = ValueAfter(text, key.machineKey);
        if (value == std::string_view::npos) {
            cells[i] = kMissing;
            continue;
        }
        // White space before the number is skipped, line breaks included.
        value = std::min(text.find_first_not_of(" \t\r\n\v\f", value), text.size());
        const std::int32_t number = LeadingNumber(text.substr(value));
        // Example: "CopiedFiles= -1" gives "-", while "BackupResult= -1" gives "-1".
        cells[i] =
            number < 0 && !key.negativeShown ? std::string(kMissing) : std::to_string(number);
    }
    return cells;
}

}  // namespace vm
