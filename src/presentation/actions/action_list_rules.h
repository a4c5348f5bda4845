#pragma once

#include <array>
#include <string>

#include "base/guid_name_map.h"
#include "base/string_array_ex.h"
#include "job/action_condition.h"
#include "job/action_map.h"
#include "platform/guid.h"

namespace vm {

// Removes the entries of both action lists whose GUID names no defined
// action; a post-backup entry goes with its condition.
void RemoveUndefinedActionEntries(const CActionMap& actions, CStringArrayEx& preBackup,
                                  CStringArrayEx& postBackup, CActionConditionArray& conditions);

// The index an entry moves to when "Move Up" (delta -1) or "Move Down"
// (delta +1) is pressed in a list of `count` entries; -1 when there is no
// selection or the entry is already at that end.
int MovedEntryIndex(int index, int delta, int count);

// Stores an item made with "New": an item of the same name keeps its GUID
// and is replaced, otherwise the item gets a new GUID. Returns its GUID.
template <class T>
std::string StoreNewItem(CGuidNameMap<T>& map, T item) {
    const std::string* existing = map.GuidOfName(item.name);
    item.guid = existing != nullptr ? *existing : NewGuidText();
    map.AddOrReplace(item);
    return item.guid;
}

// The security choices of the account dialog in their order: "None",
// "STARTTLS", "SSL / TLS", with the stored value of each.
inline constexpr std::array<int, 3> kSecurityChoices{0, 2, 1};
// The entry of a stored security value; an unknown value shows "None".
int SecurityChoiceIndex(int security);
// The stored value of an entry; no selection stores "None".
int SecurityOfChoice(int index);
// The port that goes with a security: 465 for SSL/TLS, else 25.
int PortForSecurity(int security);

}  // namespace vm
