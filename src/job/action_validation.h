#pragma once

namespace vm {

struct CAction;
struct CActionCondition;

// The message number of the first rule the action breaks, 0 when it is valid.
// `condition` is given where a condition is edited with the action.
int ValidateAction(const CAction& action, const CActionCondition* condition = nullptr);

// 936 when exit codes are chosen without a code list, else 0.
int ValidateCondition(const CActionCondition& condition);

}  // namespace vm
