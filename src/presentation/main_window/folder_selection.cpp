/*
 * Keeps the include and exclude lists of a CDirectoryList in step with the folder tree's ticks and
 * derives how each directory is drawn. Toggle first clears every entry at and below a directory.
 * It then asks the lists what the directory now inherits and adds a single entry only when that
 * differs from the tick. LookOf reads the resulting selection back for drawing.
 */
#include "presentation/main_window/folder_selection.h"

#include <string>
#include <vector>

namespace vm {
namespace {

// The entries of `list` at or below `path`.
std::vector<std::string> EntriesBelow(const CSortedStringArray& list, std::string_view path,
                                      PathStyle style) {
    std::vector<std::string> found;
    for (const std::string& entry : list) {
        if (PathStartsWith(entry, path, style))
            found.push_back(entry);
    }
    return found;
}

bool AnyBelow(const CSortedStringArray& list, std::string_view path, PathStyle style) {
    for (const std::string& entry : list) {
        if (PathStartsWith(entry, path, style))
            return true;
    }
    return false;
}

}  // namespace

void CFolderSelection::Toggle(CDirectoryList& lists, std::string_view path, bool checked) {
    const PathStyle style = lists.Style();
    // The matches are collected first, so the lists are not changed while they are being iterated.
    for (const std::string& entry : EntriesBelow(lists.Includes(), path, style))
        lists.RemoveInclude(entry);
    for (const std::string& entry : EntriesBelow(lists.Excludes(), path, style))
        lists.RemoveExclude(entry);
    // What the directory inherits from above now decides whether an entry
    // of its own is needed.
    const bool inherited = lists.IsSelected(path);
    // Example: ticking a directory whose parent is included only removes the entries below it and
    // adds nothing.
    if (checked && !inherited)
        lists.AddInclude(path);
    else if (!checked && inherited)
        lists.AddExclude(path);
}

FolderLook CFolderSelection::LookOf(const CDirectoryList& lists, std::string_view path) {
    FolderLook look;
    look.checked = lists.IsSelected(path);
    look.bold = lists.IsSelectedOrAncestor(path);
    // A selected directory that is itself listed as excluded is not marked partial, even when
    // excludes lie below it.
    if (look.bold && !look.checked)
        look.partial = true;
    else if (look.checked && !lists.IsExcluded(path) &&
             AnyBelow(lists.Excludes(), path, lists.Style()))
        look.partial = true;
    return look;
}

}  // namespace vm
