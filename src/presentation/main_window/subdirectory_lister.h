#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "presentation/main_window/folder_tree_options.h"

namespace vm {

// One subdirectory as the folder tree shows it.
struct SubdirectoryEntry {
    std::string name;
    std::uint32_t attributes = 0;  // attr:: bits (hidden, system, reparse point)

    // Hidden and system directories are drawn dimmed.
    bool Dimmed() const;
};

// Lists the subdirectories of one directory that the folder tree's options
// let it show. A symbolic link counts as a subdirectory when it leads to a
// directory.
class CSubdirectoryLister {
public:
    explicit CSubdirectoryLister(FolderTreeOptions options) : options_(std::move(options)) {}

    // The visible subdirectories of `directory` in the platform's path
    // order. A directory that cannot be listed has none.
    std::vector<SubdirectoryEntry> List(const std::string& directory) const;
    // Whether `directory` has at least one visible subdirectory; stops at
    // the first.
    bool HasAny(const std::string& directory) const;

private:
    FolderTreeOptions options_;
};

}  // namespace vm
