#include "log/log_file_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "job/string_table.h"

namespace vm {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The machine-readable headers of the log's parts and the numbers of their
// human-readable texts.
constexpr std::array<std::string_view, 7> kSections = {
    "[JobSummary]",    "[SourceAccessErrors]", "[BackupErrors]", "[CleanupErrors]",
    "[BackupActions]", "[CleanupActions]",     "[Notes]"};
constexpr std::array<int, 7> kSectionTexts = {499, 537, 540, 560, 541, 561, 1608};

std::string ReadStart(const std::string& path, size_t size) {
    std::string start(size, '\0');
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t got = read(fd, start.data(), start.size());
    close(fd);
    start.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return start;
}

}  // namespace

bool HasRunLogContent(const std::string& path) {
    const std::string start = ReadStart(path, 256);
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
