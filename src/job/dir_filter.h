#pragma once

#include <cstdint>

#include "base/hash_map17.h"
#include "base/sorted_string_array.h"

namespace vm {

// The filter choice of one directory.
struct DIRFILTER {
    // How the directory's filter lists are chosen.
    enum Select : std::int32_t {
        kSameAsParent = 0,  // never stored by the dialogs; only hand-edited files have it
        kJobDefault = 1,
        kOwnLists = 2,
    };

    std::int32_t FilterSelect = kSameAsParent;
    CSortedStringArray IncludeFilters;  // filter GUIDs
    CSortedStringArray ExcludeFilters;  // filter GUIDs

    bool operator==(const DIRFILTER& other) const {
        return FilterSelect == other.FilterSelect && IncludeFilters == other.IncludeFilters &&
               ExcludeFilters == other.ExcludeFilters;
    }
};

// Per-directory filter choices, keyed by the directory path with trailing
// separator, compared exactly.
using CDirFilterMap = CHashMap17<DIRFILTER>;

// Same number of entries, and every entry of `b` has an equal one in `a`
// under the same directory.
inline bool DirFilterMapsEqual(const CDirFilterMap& a, const CDirFilterMap& b) {
    if (a.size() != b.size())
        return false;
    for (const auto& [dir, record] : b) {
        const DIRFILTER* mine = a.Find(dir);
        if (mine == nullptr || !(*mine == record))
            return false;
    }
    return true;
}

}  // namespace vm
