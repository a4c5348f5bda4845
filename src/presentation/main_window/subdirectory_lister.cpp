/*
 * Reads one directory through a directory handle and filters its entries with the folder tree's
 * options. It then either collects the visible subdirectories, sorted in the platform's path
 * order, or stops at the first one found. Both public methods share ForEachVisible, and its
 * callback's return value decides whether listing goes on.
 */
#include "presentation/main_window/subdirectory_lister.h"

#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {
namespace {

// Calls `onVisible` for each visible subdirectory until it returns false.
template <class OnVisible>
void ForEachVisible(const std::string& directory, const FolderTreeOptions& options,
                    OnVisible onVisible) {
    CDirectoryHandle handle;
    // A nonzero result means the directory cannot be opened. The callback then never runs, so List
    // returns an empty vector and HasAny returns false.
    if (handle.Open(directory) != 0)
        return;
    handle.List([&](const DirEntry& entry) {
        bool isDirectory = entry.info.type == EntryType::kDirectory;
        std::uint32_t attributes = entry.info.attributes;
        // A link gets the reparse-point bit so that ShowsDirectory can hide it by option. It
        // counts as a directory only when opening it as a subdirectory succeeds. With the option
        // off it stays a non-directory.
        if (entry.info.type == EntryType::kSymlink) {
            attributes |= attr::kReparsePoint;
            // Only links that may show are followed to see what they lead to.
            if (options.showReparsePoints) {
                CDirectoryHandle target;
                isDirectory = handle.OpenSub(entry.name, target, true) == 0;
            }
        }
        if (!options.ShowsDirectory(entry.name, isDirectory, attributes))
            return true;
        return onVisible(SubdirectoryEntry{entry.name, attributes});
    });
}

}  // namespace

bool SubdirectoryEntry::Dimmed() const {
    return (attributes & (attr::kHidden | attr::kSystem)) != 0;
}

std::vector<SubdirectoryEntry> CSubdirectoryLister::List(const std::string& directory) const {
    std::vector<SubdirectoryEntry> entries;
    ForEachVisible(directory, options_, [&entries](SubdirectoryEntry entry) {
        entries.push_back(std::move(entry));
        return true;
    });
    SortByPath(
        entries, [](const SubdirectoryEntry& entry) -> const std::string& { return entry.name; },
        PathStyle::Native());
    return entries;
}

bool CSubdirectoryLister::HasAny(const std::string& directory) const {
    bool found = false;
    ForEachVisible(directory, options_, [&found](const SubdirectoryEntry&) {
        found = true;
        // Returning false ends the listing at the first visible subdirectory.
        return false;
    });
    return found;
}

}  // namespace vm
