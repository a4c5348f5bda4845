#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "settings/recent_job_list.h"

namespace vm {

class CSettings;

// The recent-job items of the File menu.
class CRecentJobMenu {
public:
    // The most visible characters of a full path in the menu (a buffer of
    // 80 characters with its terminating zero).
    static constexpr std::size_t kMaxPathChars = 79;

    struct Item {
        std::size_t entry;  // index into the recent-job list
        std::string text;
    };

    // The items from top to bottom: the newest entry first. The list is
    // trimmed to MaxRecentJobs (the oldest entries go) before the items are
    // made, as the menu never shows more.
    static std::vector<Item> Build(CSettings& settings);

    // The text of one entry: the file name with its extension, or with
    // `showFullPath` the whole entry shortened to kMaxPathChars.
    static std::string ItemText(const std::string& entry, bool showFullPath);
};

}  // namespace vm
