#pragma once

#include "base/text_id.h"

namespace vm {

struct CAction;
struct CActionCondition;

// The message number of the first rule the action breaks, 0 when it is valid.
// `condition` is given where a condition is edited with the action.
TextId ValidateAction(const CAction& action, const CActionCondition* condition = nullptr);

// 936 when exit codes are chosen without a code list, else 0.
TextId ValidateCondition(const CActionCondition& condition);

}  // namespace vm
