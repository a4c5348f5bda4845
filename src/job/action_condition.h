#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

class CIniFile;

// Condition types of a post-backup action.
inline constexpr int kConditionAlways = 0;
inline constexpr int kConditionSuccess = 1;
inline constexpr int kConditionFailure = 2;
inline constexpr int kConditionExitCodes = 3;

// Decides from a run's result code whether a post-backup action runs.
struct CActionCondition {
    int type = kConditionAlways;
    std::string codes;  // code list for kConditionExitCodes, e.g. "0,2-5;100"

    // True when the action is to run after a run that ended with `resultCode`.
    bool Test(int resultCode) const;
    // "Always", "Backup success", "Backup failure", "Exit codes: <list>", "Unknown".
    std::string Text() const;

    // Keys ConditionType_<index> and Condition_<index> of the post-backup section.
    void Load(const CIniFile& ini, std::string_view section, int index);
    void Save(CIniFile& ini, std::string_view section, int index) const;

    bool operator==(const CActionCondition&) const = default;
};

// One condition per post-backup action, same index.
using CActionConditionArray = std::vector<CActionCondition>;

}  // namespace vm
