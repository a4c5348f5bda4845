/*
 * Keeps the recent job list and converts between the stored and the openable form of a path. When
 * relative paths are on, Add stores a path below the program directory as the rest after it;
 * Resolve puts that directory back in front of any entry IsRelative accepts.
 */
#include "settings/recent_job_list.h"

#include <algorithm>

#include "platform/text_convert.h"

namespace vm {

namespace {

// The part of `path` after `prefix`, which PathStartsWith has accepted.
// Case folding maps one code point to one, but not always to the same
// number of bytes, so the prefix is skipped by code points.
std::string_view AfterPrefix(std::string_view path, std::string_view prefix) {
    size_t inPrefix = 0;
    size_t inPath = 0;
    // Both texts are walked in step, one code point each, so the path offset reached after as many
    // code points as the prefix holds marks where the rest begins.
    while (inPrefix < prefix.size() && inPath < path.size()) {
        DecodeUtf8(prefix, inPrefix);
        DecodeUtf8(path, inPath);
    }
    return path.substr(inPath);
}

}  // namespace

void CRecentJobList::RemoveAt(size_t index) {
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<long>(index));
}

bool CRecentJobList::Add(std::string_view path, std::string_view programDirectory,
                         bool useRelativePaths, int maxEntries, PathStyle style) {
    std::string_view entry = path;
    if (useRelativePaths && !programDirectory.empty() &&
        PathStartsWith(path, programDirectory, style)) {
        const std::string_view rest = AfterPrefix(path, programDirectory);
        // A path equal to the program directory leaves no rest, so it is stored in full.
        if (!rest.empty())
            entry = rest;
    }
    // Entries are compared with PathsEqual for the style; a match leaves the list and its order
    // unchanged.
    const bool listed = std::any_of(entries_.begin(), entries_.end(), [&](const std::string& e) {
        return PathsEqual(e, entry, style);
    });
    if (listed)
        return false;
    entries_.emplace_back(entry);
    TrimTo(maxEntries);
    return true;
}

bool CRecentJobList::TrimTo(int maxEntries) {
    // A negative maximum keeps nothing. With 5 entries and a maximum of 4, the first and oldest
    // entry is erased.
    const size_t keep = static_cast<size_t>(std::max(maxEntries, 0));
    if (entries_.size() <= keep)
        return false;
    entries_.erase(entries_.begin(), entries_.end() - static_cast<long>(keep));
    return true;
}

bool CRecentJobList::IsRelative(std::string_view entry, PathStyle style) {
    if (!style.driveLetters)
        return entry.empty() || !style.IsSeparator(entry.front());
    const bool share =
        entry.size() >= 2 && style.IsSeparator(entry[0]) && style.IsSeparator(entry[1]);
    // With drive letters, only the "\\share" and "X:\" forms count as full paths; "X:name" and
    // "\dir" count as relative.
    const bool drive = entry.size() >= 3 && entry[1] == ':' && style.IsSeparator(entry[2]);
    return !share && !drive;
}

std::string CRecentJobList::Resolve(std::string_view entry, std::string_view programDirectory,
                                    PathStyle style) {
    std::string path;
    if (IsRelative(entry, style))
        path = programDirectory;
    path += entry;
    return path;
}

}  // namespace vm
