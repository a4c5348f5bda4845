/*
 * Resolves which filter lists apply to a directory and tests files against them. ForTopDirectory
 * finds the lists of an include directory by walking up toward the root. ForSubDirectory then
 * derives each lower level from its parent's lists during a descent. IsSelected checks a file
 * against the resolved lists, with AnyMatches looking up each GUID in the job's filters.
 */
#include "job/filter_selection.h"

namespace vm {

CFilterSelection::CFilterSelection(const CFileFilterMap& filters, const CDirFilterMap& dirFilters,
                                   const CSortedStringArray& defaultInclude,
                                   const CSortedStringArray& defaultExclude, PathStyle style)
    : filters_(filters),
      dirFilters_(dirFilters),
      defaults_{&defaultInclude, &defaultExclude},
      style_(style) {}

FilterLists CFilterSelection::ForTopDirectory(std::string_view dir) const {
    std::string_view path = dir;
    while (!path.empty()) {
        if (const DIRFILTER* record = dirFilters_.Find(path)) {
            // Any record other than own lists gives the defaults here, including kSameAsParent,
            // since the walk does not continue past a record.
            if (record->FilterSelect == DIRFILTER::kOwnLists)
                return {&record->IncludeFilters, &record->ExcludeFilters};
            return defaults_;
        }
        // The parent: everything up to and including the separator before
        // the last level.
        size_t cut = path.size() - 1;
        // Example: "/a/b/" gives cut 4, then 3 at the '/' before "b", so the path becomes "/a/".
        // Then "/a/" becomes "/", and "/" becomes empty, which ends the loop.
        while (cut > 0 && !style_.IsSeparator(path[cut - 1]))
            --cut;
        path = path.substr(0, cut);
    }
    return defaults_;
}

FilterLists CFilterSelection::ForSubDirectory(std::string_view dir,
                                              const FilterLists& parent) const {
    const DIRFILTER* record = dirFilters_.Find(dir);
    if (record == nullptr)
        return parent;
    switch (record->FilterSelect) {
        case DIRFILTER::kJobDefault:
            return defaults_;
        case DIRFILTER::kOwnLists:
            return {&record->IncludeFilters, &record->ExcludeFilters};
        default:
            // kSameAsParent and any unknown stored value inherit the parent's lists.
            return parent;
    }
}

bool CFilterSelection::IsSelected(const FilterLists& lists, std::string_view name,
                                  const CDateTime& time, std::int64_t size,
                                  std::uint32_t attributes) const {
    if (lists.Include != nullptr) {
        bool anyExists = false;
        const bool included = AnyMatches(*lists.Include, anyExists, name, time, size, attributes);
        // An include list whose GUIDs all lead to deleted filters leaves anyExists false and is
        // skipped.
        if (anyExists && !included)
            return false;
    }
    if (lists.Exclude != nullptr) {
        bool anyExists = false;
        if (AnyMatches(*lists.Exclude, anyExists, name, time, size, attributes))
            return false;
    }
    return true;
}

bool CFilterSelection::AnyMatches(const CSortedStringArray& list, bool& anyExists,
                                  std::string_view name, const CDateTime& time, std::int64_t size,
                                  std::uint32_t attributes) const {
    for (const std::string& guid : list) {
        const CFileFilter* filter = filters_.GetByGuid(guid);
        if (filter == nullptr)
            continue;  // deleted: takes no part
        anyExists = true;
        // A time set with SetNow gives every file the same age reference within one run.
        const bool matched = now_ ? filter->Match(name, time, size, attributes, *now_)
                                  : filter->Match(name, time, size, attributes);
        if (matched)
            return true;
    }
    return false;
}

}  // namespace vm
