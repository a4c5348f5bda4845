#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_style.h"

namespace vm {

// The recent job files, oldest first. An entry is a full path or a path
// relative to the program directory.
class CRecentJobList {
public:
    // The most entries the recent-job menu can show.
    static constexpr int kMaxEntries = 10;

    const std::vector<std::string>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    const std::string& operator[](size_t index) const { return entries_[index]; }

    void Clear() { entries_.clear(); }
    void Append(std::string entry) { entries_.push_back(std::move(entry)); }
    void RemoveAt(size_t index);

    // Enters a job file that has been opened or saved. With `useRelativePaths`
    // a path below the program directory is stored relative to it. An entry
    // that is already listed stays where it is; a new one goes to the end and
    // the oldest entries are dropped beyond `maxEntries`. Returns true when
    // the list changed (the caller then saves the settings).
    bool Add(std::string_view path, std::string_view programDirectory, bool useRelativePaths,
             int maxEntries, PathStyle style = PathStyle::Native());

    // Drops the oldest entries until at most `maxEntries` remain; true when
    // any was dropped.
    bool TrimTo(int maxEntries);

    // True for an entry stored relative to the program directory.
    static bool IsRelative(std::string_view entry, PathStyle style = PathStyle::Native());
    // The path to open for an entry.
    static std::string Resolve(std::string_view entry, std::string_view programDirectory,
                               PathStyle style = PathStyle::Native());

private:
    std::vector<std::string> entries_;
};

}  // namespace vm
