#pragma once

#include "base/guid_name_map.h"
#include "job/file_filter.h"

namespace vm {

class CIniFile;

// The filters of a job keyed by GUID, with the name index. Filter lists
// elsewhere store GUIDs, so renaming a filter never breaks them.
class CFileFilterMap : public CGuidNameMap<CFileFilter> {
public:
    // Adds the filters of the sections Filter_0, Filter_1, … up to the first
    // missing number; a filter with the GUID of an earlier one replaces it.
    void Load(const CIniFile& ini);
    // Writes one section Filter_<n> per filter, numbered in map order.
    void Save(CIniFile& ini) const;
};

}  // namespace vm
