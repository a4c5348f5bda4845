/*
 * Holds the window-free rules of the action list and mail account dialogs. It prunes action lists
 * of entries whose GUID names no defined action, computes where a moved entry lands, and maps
 * between security choices, stored security values and default ports.
 */
#include "presentation/actions/action_list_rules.h"

#include "job/mail_account.h"

namespace vm {

void RemoveUndefinedActionEntries(const CActionMap& actions, CStringArrayEx& preBackup,
                                  CStringArrayEx& postBackup, CActionConditionArray& conditions) {
    // Walks backward so RemoveAt does not shift the entries still to be checked.
    for (size_t i = preBackup.size(); i-- > 0;) {
        if (actions.GetByGuid(preBackup[i]) == nullptr)
            preBackup.RemoveAt(i);
    }
    // A list read from a hand-edited file may lack conditions.
    conditions.resize(postBackup.size());
    // Conditions run parallel to postBackup, so each removal erases the condition at the same
    // index to keep the pairs aligned.
    for (size_t i = postBackup.size(); i-- > 0;) {
        if (actions.GetByGuid(postBackup[i]) == nullptr) {
            postBackup.RemoveAt(i);
            conditions.erase(conditions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int MovedEntryIndex(int index, int delta, int count) {
    if (index < 0 || index >= count)
        return -1;
    const int target = index + delta;
    // E.g. index 1 with delta +1 in 3 entries gives 2; index 0 with delta -1 gives -1; index 2
    // with delta +1 gives -1.
    return target >= 0 && target < count ? target : -1;
}

int SecurityChoiceIndex(int security) {
    for (size_t i = 0; i < kSecurityChoices.size(); ++i) {
        if (kSecurityChoices[i] == security)
            return static_cast<int>(i);
    }
    return 0;
}

int SecurityOfChoice(int index) {
    return index >= 0 && index < static_cast<int>(kSecurityChoices.size())
               ? kSecurityChoices[static_cast<size_t>(index)]
               : kSecurityNone;
}

int PortForSecurity(int security) {
    return security == kSecuritySslTls ? 465 : 25;
}

}  // namespace vm
