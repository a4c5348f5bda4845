/*
 * Builds the File menu's recent-job items from the settings' list, newest first. Each item carries
 * its index into the list and its display text.
 */
#include "presentation/main_window/recent_job_menu.h"

#include "presentation/main_window/compact_path.h"
#include "settings/settings.h"

namespace vm {

std::vector<CRecentJobMenu::Item> CRecentJobMenu::Build(CSettings& settings) {
    CRecentJobList& list = settings.RecentJobs();
    list.TrimTo(settings.MaxRecentJobs());
    std::vector<Item> items;
    items.reserve(list.Size());
    // Counts down from Size() to 0 using the post-decrement test, so the highest index comes first
    // and an empty list makes no items.
    for (std::size_t i = list.Size(); i-- > 0;)
        items.push_back({i, ItemText(list[i], settings.ShowFullPath())});
    return items;
}

std::string CRecentJobMenu::ItemText(const std::string& entry, bool showFullPath) {
    if (showFullPath)
        return CompactPath(entry, kMaxPathChars);
    const PathStyle style = PathStyle::Native();
    std::size_t nameStart = entry.size();
    // Walks back to just past the last separator. When there is none, the whole entry is the name.
    while (nameStart > 0 && !style.IsSeparator(entry[nameStart - 1]))
        --nameStart;
    return entry.substr(nameStart);
}

}  // namespace vm
