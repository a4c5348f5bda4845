/*
 * Splits a path into root, directory, name and extension by storing offsets into the path string,
 * which the accessors then slice. Parse recomputes those offsets and the prefix, share and
 * relative flags whenever the path is constructed or changed. ParentStep shortens the path through
 * SetPath, so the offsets always follow the path. Windows style checks for long-share, long and
 * share prefixes before it finds the root. POSIX style only tells a leading separator from none.
 */
#include "engine/file_name.h"

#include <algorithm>
#include <utility>

namespace vm {

namespace {

// It must be tested before kLongPrefix, which it begins with; otherwise a long share path would be
// taken as a long drive path.
constexpr std::string_view kLongUncPrefix = "\\\\?\\UNC\\";
constexpr std::string_view kLongPrefix = "\\\\?\\";
constexpr std::string_view kUncPrefix = "\\\\";

}  // namespace

CFileName::CFileName(PathStyle style) : style_(style) {}

CFileName::CFileName(std::string path, PathStyle style) : path_(std::move(path)), style_(style) {
    Parse();
}

void CFileName::SetPath(std::string path) {
    // An unchanged path keeps its offsets, so it is not parsed again.
    if (path == path_)
        return;
    path_ = std::move(path);
    Parse();
}

std::string CFileName::Name() const {
    const size_t end = extensionDot_ == std::string::npos ? path_.size() : extensionDot_;
    return path_.substr(directoryEnd_, end - directoryEnd_);
}

std::string CFileName::Extension() const {
    return extensionDot_ == std::string::npos ? std::string() : path_.substr(extensionDot_ + 1);
}

bool CFileName::IsDirectoryPath() const {
    return !path_.empty() && path_.back() == style_.separator;
}

// Counts the separators between the root and the last part; "C:\Users\Me\report.txt" has rootEnd_
// 3 and directoryEnd_ 12, so "Users\Me\" gives 2.
int CFileName::DirectoryLevels() const {
    return static_cast<int>(std::count(path_.begin() + static_cast<std::ptrdiff_t>(rootEnd_),
                                       path_.begin() + static_cast<std::ptrdiff_t>(directoryEnd_),
                                       style_.separator));
}

std::string CFileName::FirstLevels(int n) const {
    size_t end = rootEnd_;
    for (int level = 0; level < n; ++level) {
        // Each level moves end past one more separator; a separator at or past directoryEnd_
        // belongs to no directory level, so the loop stops there.
        const size_t sep = path_.find(style_.separator, end);
        if (sep == std::string::npos || sep >= directoryEnd_)
            break;
        end = sep + 1;
    }
    return path_.substr(0, end);
}

bool CFileName::ParentStep() {
    if (path_.size() <= rootEnd_)
        return false;
    size_t end = directoryEnd_;
    if (IsDirectoryPath()) {
        // Drop the last level: cut after the separator before the final one.
        const size_t last = path_.size() - 1;
        // For "C:\Users\Me\" the final separator is at 11 and the one before it is at 8, so the
        // cut gives "C:\Users\". For "C:\Users\" the one before is at 2, which is inside the root,
        // so the cut gives "C:\".
        const size_t before =
            last == 0 ? std::string::npos : path_.rfind(style_.separator, last - 1);
        end = (before == std::string::npos || before < rootEnd_) ? rootEnd_ : before + 1;
    }
    SetPath(path_.substr(0, end));
    return true;
}

void CFileName::Parse() {
    const char sep = style_.separator;
    const size_t lastSep = path_.rfind(sep);
    const size_t nameStart = lastSep == std::string::npos ? 0 : lastSep + 1;
    const size_t dot = path_.rfind('.');
    // A dot before the last separator belongs to a directory: in "dir.d/file" the dot is at 3 and
    // the name starts at 6, so there is no extension.
    extensionDot_ = (dot != std::string::npos && dot >= nameStart) ? dot : std::string::npos;
    directoryEnd_ = nameStart;
    longPrefix_ = false;
    unc_ = false;

    if (!style_.driveLetters) {
        // Only a leading separator makes a POSIX path absolute, and its root is that one
        // character.
        relative_ = path_.empty() || path_[0] != sep;
        rootEnd_ = relative_ ? 0 : 1;
        return;
    }

    const std::string_view path(path_);
    size_t prefix = 0;
    if (path.starts_with(kLongUncPrefix)) {
        prefix = kLongUncPrefix.size();
        longPrefix_ = true;
        unc_ = true;
    } else if (path.starts_with(kLongPrefix)) {
        prefix = kLongPrefix.size();
        longPrefix_ = true;
    } else if (path.starts_with(kUncPrefix)) {
        prefix = kUncPrefix.size();
        unc_ = true;
    }
    // A drive needs its separator: "C:file" counts as relative and gets an empty root.
    relative_ = prefix == 0 && !(path.size() >= 3 && path[1] == ':' && path[2] == sep);
    if (lastSep == std::string::npos || relative_) {
        rootEnd_ = 0;
        return;
    }
    // A share's root runs to the separator after the share name, a drive's
    // to the first separator after the prefix. A root cut short by the end
    // of the path ends at its last separator.
    size_t end = path.find(sep, prefix);
    // For "\\server\share\dir\" the first separator after the prefix is at 8 and the second is at
    // 14, so the root is "\\server\share\".
    if (unc_ && end != std::string::npos) {
        const size_t second = path.find(sep, end + 1);
        end = second == std::string::npos ? end : second;
    }
    // With no separator after the prefix, the root is the prefix alone; "\\?\C:" gives "\\?\".
    rootEnd_ = end == std::string::npos ? prefix : end + 1;
}

}  // namespace vm
