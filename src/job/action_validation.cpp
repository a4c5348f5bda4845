/*
 * Checks an action, and optionally its edited condition, against fixed rules in a fixed order, and
 * returns the message id of the first rule broken, or a value-initialized TextId when all rules
 * hold.
 */
#include "job/action_validation.h"

#include "base/text_id.h"
#include "job/action.h"
#include "job/action_condition.h"

namespace vm {

TextId ValidateAction(const CAction& action, const CActionCondition* condition) {
    if (action.name.empty())
        return TextId::kActionNoName;
    if (action.type == kActionCommand && action.command.empty())
        return TextId::kActionNoCommand;
    if (action.type == kActionSound && action.soundFile.empty())
        return TextId::kActionNoSoundFile;
    if (action.type == kActionMail) {
        if (action.mailAccount.empty())
            return TextId::kActionNoMailAccount;
        if (action.mailReceiver.empty())
            return TextId::kActionNoReceiver;
        // A mail needs some content: a subject, a body or the attached log file. A mail with only
        // the zip flag set fails.
        if (action.mailSubject.empty() && action.mailBody.empty() && !action.mailAttachLogFile)
            return TextId::kActionNoMailContent;
    }
    // An action of unknown type skips every per-type check and stops here. A missing name is still
    // reported before the type.
    if (action.type != kActionCommand && action.type != kActionSound && action.type != kActionMail)
        return TextId::kActionNoType;
    // The condition is checked only after the action passes every rule.
    return condition ? ValidateCondition(*condition) : TextId{};
}

TextId ValidateCondition(const CActionCondition& condition) {
    return condition.type == kConditionExitCodes && condition.codes.empty()
               ? TextId::kActionNoExitCodes
               : TextId{};
}

}  // namespace vm
