#pragma once

#include <string_view>

#include "job/directory_list.h"

namespace vm {

// How the folder tree shows one directory of the selection.
struct FolderLook {
    bool checked = false;  // the box is ticked: the directory is backed up
    bool bold = false;     // selected itself or containing a selected directory
    // Drawn as partially selected: not selected but containing a selected
    // directory, or selected with an excluded directory somewhere below.
    bool partial = false;

    bool operator==(const FolderLook&) const = default;
};

// Turns the ticks of the folder tree into the include and exclude lists,
// keeping the lists minimal: a tick or untick wipes every entry at and below
// the directory, and an entry is added only where the inherited state
// differs from the wanted one.
class CFolderSelection {
public:
    // The user ticked (`checked`) or unticked the directory `path` (ending
    // in the separator).
    static void Toggle(CDirectoryList& lists, std::string_view path, bool checked);

    static FolderLook LookOf(const CDirectoryList& lists, std::string_view path);
};

}  // namespace vm
