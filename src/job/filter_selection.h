#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/date_time.h"
#include "base/sorted_string_array.h"
#include "job/dir_filter.h"
#include "job/file_filter_map.h"
#include "platform/path_style.h"

namespace vm {

// The include and exclude lists (of filter GUIDs) that apply to a directory.
// They point into the job the selection was built from.
struct FilterLists {
    const CSortedStringArray* Include = nullptr;
    const CSortedStringArray* Exclude = nullptr;
};

// Decides which filter lists apply to a directory and whether a file passes
// them. Holds references to the job's filters, per-directory choices and
// default lists, which must outlive it.
//
// A list element whose filter no longer exists takes no part: it admits
// nothing through an include list (a list with no existing filter counts as
// empty) and excludes nothing through an exclude list. A deleted filter thus
// never empties the backup set, which a cleanup of everything not matching
// the job would turn into the loss of the whole backup.
class CFilterSelection {
public:
    CFilterSelection(const CFileFilterMap& filters, const CDirFilterMap& dirFilters,
                     const CSortedStringArray& defaultInclude,
                     const CSortedStringArray& defaultExclude,
                     PathStyle style = PathStyle::Native());

    FilterLists DefaultLists() const { return defaults_; }

    // Lists of an include directory (path with trailing separator): the first
    // of the directory and its parents that has a record decides; its own
    // lists with FilterSelect 2, else the default lists; the default lists
    // when none has a record.
    FilterLists ForTopDirectory(std::string_view dir) const;
    // Lists of a sub-directory of a directory with `parent` lists: the job's
    // default lists with FilterSelect 1, its own lists with 2, else `parent`.
    FilterLists ForSubDirectory(std::string_view dir, const FilterLists& parent) const;

    // True when some filter of the include list matches (or the list has no
    // existing filter) and no filter of the exclude list matches.
    bool IsSelected(const FilterLists& lists, std::string_view name, const CDateTime& time,
                    std::int64_t size, std::uint32_t attributes) const;

    // Makes the age tests count from `now` instead of the clock.
    void SetNow(const CDateTime& now) { now_ = now; }

private:
    bool AnyMatches(const CSortedStringArray& list, bool& anyExists, std::string_view name,
                    const CDateTime& time, std::int64_t size, std::uint32_t attributes) const;

    const CFileFilterMap& filters_;
    const CDirFilterMap& dirFilters_;
    FilterLists defaults_;
    PathStyle style_;
    std::optional<CDateTime> now_;
};

}  // namespace vm
