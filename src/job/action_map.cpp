/*
 * Reads and writes a job's actions as consecutive Action_<n> sections, keeping them in the
 * inherited GUID-and-name map.
 */
#include "job/action_map.h"

#include <string>

#include "base/ini_file.h"

namespace vm {
namespace {

std::string SectionName(int n) {
    return "Action_" + std::to_string(n);
}

}  // namespace

void CActionMap::Load(const CIniFile& ini) {
    for (int n = 0; ini.HasSection(SectionName(n)); ++n) {
        // The empty-GUID constructor avoids making a GUID that Load would overwrite; Load assigns
        // a new one only when the section has none.
        CAction action(std::string{});
        action.Load(ini, SectionName(n));
        AddOrReplace(action);
    }
    IndexUnindexedNames();
}

void CActionMap::Save(CIniFile& ini) const {
    // Numbering restarts at 0 without gaps, so Load reads back every saved section.
    int n = 0;
    for (const auto* action : SaveOrder())
        action->Save(ini, SectionName(n++));
}

}  // namespace vm
