#include "job/action_validation.h"

#include "job/action.h"
#include "job/action_condition.h"

namespace vm {

int ValidateAction(const CAction& action, const CActionCondition* condition) {
    if (action.name.empty())
        return 931;
    if (action.type == kActionCommand && action.command.empty())
        return 933;
    if (action.type == kActionSound && action.soundFile.empty())
        return 934;
    if (action.type == kActionMail) {
        if (action.mailAccount.empty())
            return 937;
        if (action.mailReceiver.empty())
            return 938;
        if (action.mailSubject.empty() && action.mailBody.empty() && !action.mailAttachLogFile)
            return 939;
    }
    if (action.type != kActionCommand && action.type != kActionSound && action.type != kActionMail)
        return 932;
    return condition ? ValidateCondition(*condition) : 0;
}

int ValidateCondition(const CActionCondition& condition) {
    return condition.type == kConditionExitCodes && condition.codes.empty() ? 936 : 0;
}

}  // namespace vm
