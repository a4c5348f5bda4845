/*
 * Holds a job's include and exclude directories in two path-ordered lists and answers selection
 * questions about a path by walking its separator-ended prefixes from the root downward. At each
 * prefix the two lists are looked up by binary search, and the deepest listed prefix decides the
 * answer. HighestCommonDirectory uses the same prefix walk to find the deepest directory shared by
 * a set of paths.
 */
#include "job/directory_list.h"

namespace vm {
namespace {

bool Contains(const CSortedStringArray& list, std::string_view path) {
    return list.Find(path) >= 0;
}

size_t RemoveAll(CSortedStringArray& list, std::string_view dir) {
    size_t removed = 0;
    // Find runs again after each removal because the indices shift. Entries inserted with
    // allowDuplicate can leave several equal copies, and the loop removes all of them.
    for (std::ptrdiff_t index = list.Find(dir); index >= 0; index = list.Find(dir)) {
        list.RemoveAt(static_cast<size_t>(index));
        ++removed;
    }
    return removed;
}

// Calls `visit` with every prefix of `path` that ends in a separator,
// shortest first; stops early when `visit` returns false.
template <class Visit>
void ForEachDirectoryPrefix(std::string_view path, PathStyle style, Visit visit) {
    for (size_t i = 0; i < path.size(); ++i) {
        // Only prefixes ending in a separator are passed to `visit`, so the last level of a path
        // without a trailing separator is never visited. For "/a/b/" the calls are "/", "/a/",
        // "/a/b/".
        if (style.IsSeparator(path[i]) && !visit(path.substr(0, i + 1)))
            return;
    }
}

}  // namespace

CDirectoryList::CDirectoryList(PathStyle style)
    : style_(style),
      includes_(CSortedStringArray::ForPaths(style)),
      excludes_(CSortedStringArray::ForPaths(style)) {}

bool CDirectoryList::AddInclude(std::string_view dir, bool allowDuplicate) {
    return includes_.Insert(dir, allowDuplicate);
}

bool CDirectoryList::AddExclude(std::string_view dir, bool allowDuplicate) {
    return excludes_.Insert(dir, allowDuplicate);
}

size_t CDirectoryList::RemoveInclude(std::string_view dir) {
    return RemoveAll(includes_, dir);
}

size_t CDirectoryList::RemoveExclude(std::string_view dir) {
    return RemoveAll(excludes_, dir);
}

void CDirectoryList::Clear() {
    includes_.Clear();
    excludes_.Clear();
}

bool CDirectoryList::IsSelected(std::string_view path) const {
    bool selected = false;
    // Every prefix is checked, and a later listed prefix overwrites the verdict of an earlier one.
    // Example: with include "/data/" and exclude "/data/tmp/", the path "/data/tmp/x/" becomes
    // true at "/data/" and false at "/data/tmp/", so the result is false.
    ForEachDirectoryPrefix(path, style_, [&](std::string_view prefix) {
        if (Contains(excludes_, prefix)) {
            selected = false;
        } else if (Contains(includes_, prefix)) {
            selected = true;
        }
        return true;
    });
    return selected;
}

bool CDirectoryList::IsExcluded(std::string_view path) const {
    bool excluded = false;
    ForEachDirectoryPrefix(path, style_, [&](std::string_view prefix) {
        if (Contains(includes_, prefix)) {
            excluded = false;
        } else if (Contains(excludes_, prefix)) {
            excluded = true;
        }
        return true;
    });
    return excluded;
}

bool CDirectoryList::IsSelectedOrAncestor(std::string_view path) const {
    if (IsSelected(path))
        return true;
    // Covers parents of include directories, which must be walked to reach them: with include
    // "/a/b/", the path "/a/" begins it and so counts.
    for (const std::string& include : includes_) {
        if (PathStartsWith(include, path, style_))
            return true;
    }
    return false;
}

bool CDirectoryList::HasIncludedAncestor(std::string_view path) const {
    bool found = false;
    ForEachDirectoryPrefix(path, style_, [&](std::string_view prefix) {
        // The walk stops at the first include found, so `found` stays true. A path with no
        // included prefix ends false.
        found = Contains(includes_, prefix);
        return !found;
    });
    return found;
}

std::string CDirectoryList::CommonRoot() const {
    return HighestCommonDirectory(std::span<const std::string>(includes_.begin(), includes_.end()),
                                  style_);
}

std::string HighestCommonDirectory(std::span<const std::string> directories, PathStyle style,
                                   size_t rootSize) {
    if (directories.empty())
        return {};
    const std::string_view first = directories.front();
    std::string_view common;
    ForEachDirectoryPrefix(first, style, [&](std::string_view prefix) {
        // Prefixes shorter than rootSize are skipped without being tested.
        if (prefix.size() < rootSize)
            return true;
        for (const std::string& directory : directories) {
            if (!PathStartsWith(directory, prefix, style))
                return false;
        }
        common = prefix;
        return true;
    });
    return std::string(common);
}

}  // namespace vm
