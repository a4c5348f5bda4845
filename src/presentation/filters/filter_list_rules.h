#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/sorted_string_array.h"
#include "job/dir_filter.h"
#include "job/file_filter_map.h"

namespace vm {

class CDirectoryList;

// The texts of the filter info panel, "-" for every test that is off, in the
// order name, file names, min. date, max. date, min. age, max. age,
// min. size, max. size, attributes.
using FilterInfoTexts = std::array<std::string, 9>;

// How the filter lists of a job are edited, without windows.
class FilterListRules {
public:
    // Stores a filter made with "New": a filter of the same name keeps its
    // GUID and is replaced (so every list that named it gets the new
    // settings), otherwise the filter gets a new GUID. Returns the GUID.
    static std::string StoreNewFilter(CFileFilterMap& filters, CFileFilter filter);

    // Stores the choice of the filter-select list for a directory: 0 removes
    // its record, 1 stores one with empty lists, 2 one with its own lists
    // (those it had, else empty). A record with 0 is never stored.
    static void StoreDirectoryChoice(CDirFilterMap& dirFilters, const std::string& dir,
                                     int filterSelect);

    // The names of the list's filters, sorted; with `removeMissing` a GUID
    // without filter leaves the list, otherwise it only stays hidden.
    static std::vector<std::string> FilterNames(CSortedStringArray& list,
                                                const CFileFilterMap& filters, bool removeMissing);

    // Removes the GUID the name leads to from the list; false when it was not there.
    static bool RemoveByName(CSortedStringArray& list, const CFileFilterMap& filters,
                             const std::string& name);

    // The directories of every per-directory record (sorted), then removes
    // the records of directories that are neither selected nor above a
    // selected one.
    static std::vector<std::string> PruneDirectoryRecords(CDirFilterMap& dirFilters,
                                                          const CDirectoryList& directories);

    // The info panel for a filter; every field "-" without one.
    static FilterInfoTexts InfoTexts(const CFileFilter* filter);
};

}  // namespace vm
