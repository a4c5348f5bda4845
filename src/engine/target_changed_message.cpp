#include "engine/target_changed_message.h"

#include "base/string_table.h"

namespace vm {

namespace {

constexpr int kTextTargetChanged = 1630;

}  // namespace

std::string TargetChangedMessage(const std::string& targetRoot) {
    return FormatText(kTextTargetChanged, targetRoot.c_str());
}

}  // namespace vm
