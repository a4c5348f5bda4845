#include "log/log_file_identity.h"

#include <array>
#include <string_view>

#include "job/string_table.h"
#include "platform/file.h"

namespace vm {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The machine-readable headers of the log's parts and the numbers of their
// human-readable texts.
constexpr std::array<std::string_view, 7> kSections = {
    "[JobSummary]",    "[SourceAccessErrors]", "[BackupErrors]", "[CleanupErrors]",
    "[BackupActions]", "[CleanupActions]",     "[Notes]"};
constexpr std::array<int, 7> kSectionTexts = {499, 537, 540, 560, 541, 561, 1608};

}  // namespace

bool HasRunLogContent(const std::string& path) {
    const std::string start = ReadFileStart(path, 256);
    if (!std::string_view(start).starts_with(kBom))
        return false;
    std::string_view firstLine = std::string_view(start).substr(kBom.size());
    if (firstLine.empty())
        return true;
    const size_t end = firstLine.find("\r\n");
    if (end == std::string_view::npos)
        return false;
    firstLine = firstLine.substr(0, end);
    for (size_t i = 0; i < kSections.size(); ++i) {
        if (firstLine == kSections[i] || firstLine == LoadText(kSectionTexts[i]))
            return true;
    }
    return false;
}

}  // namespace vm
