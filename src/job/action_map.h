#pragma once

#include "base/guid_name_map.h"
#include "job/action.h"

namespace vm {

class CIniFile;

// A job's actions keyed by GUID, with the name index.
class CActionMap : public CGuidNameMap<CAction> {
public:
    // Adds the actions of the sections Action_0, Action_1, … up to the first
    // missing number.
    void Load(const CIniFile& ini);
    // Writes one section Action_<n> per action, numbered in map order.
    void Save(CIniFile& ini) const;
};

}  // namespace vm
