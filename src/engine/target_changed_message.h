#pragma once

#include <string>

namespace vm {

// What the user and the log are told of a target that changed while the run
// worked in it (see engine/target_check.h).
std::string TargetChangedMessage(const std::string& targetRoot);

}  // namespace vm
