#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/sorted_string_array.h"
#include "platform/path_style.h"

namespace vm {

// The include and exclude directories of a job. Every entry is a full
// directory path ending in the separator; both lists are kept in the
// platform's path order and looked up by binary search with it.
//
// Whether a directory is backed up is decided by the deepest listed
// directory on its path (see IsSelected).
class CDirectoryList {
public:
    explicit CDirectoryList(PathStyle style = PathStyle::Native());

    PathStyle Style() const { return style_; }
    const CSortedStringArray& Includes() const { return includes_; }
    const CSortedStringArray& Excludes() const { return excludes_; }

    // Inserts at the sorted place; with allowDuplicate an equal entry is
    // inserted again (a job file that lists a directory twice keeps both).
    // True when inserted.
    bool AddInclude(std::string_view dir, bool allowDuplicate = false);
    bool AddExclude(std::string_view dir, bool allowDuplicate = false);
    // Removes every entry equal to `dir`; returns how many were removed.
    size_t RemoveInclude(std::string_view dir);
    size_t RemoveExclude(std::string_view dir);
    void Clear();

    // Walks the prefixes of `path` that end in a separator, shortest first:
    // an excluded prefix makes the result false, else an included one true.
    // So the deepest listed directory decides, and exclude wins when a
    // directory stands in both lists.
    bool IsSelected(std::string_view path) const;
    // The mirror of IsSelected: include wins when a directory stands in both.
    bool IsExcluded(std::string_view path) const;
    // IsSelected, or some include directory lies below `path`.
    bool IsSelectedOrAncestor(std::string_view path) const;
    // Some prefix of `path` (the path itself included) is an include directory.
    bool HasIncludedAncestor(std::string_view path) const;
    // The longest directory that begins every include directory; empty when
    // there is none or when not even the first root is shared
    // (HighestCommonDirectory under the list's style).
    std::string CommonRoot() const;

    // Both lists element by element, compared exactly.
    bool operator==(const CDirectoryList& other) const {
        return includes_ == other.includes_ && excludes_ == other.excludes_;
    }

private:
    PathStyle style_;
    CSortedStringArray includes_;
    CSortedStringArray excludes_;
};

// The highest common directory of `directories` (each ending in a
// separator): the longest prefix of the first one that ends in a separator,
// is at least `rootSize` long, and begins every other one under the style's
// comparison. Empty for an empty list, or when not even the shortest such
// prefix is shared.
std::string HighestCommonDirectory(std::span<const std::string> directories, PathStyle style,
                                   size_t rootSize = 0);

}  // namespace vm
