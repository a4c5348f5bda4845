/*
 * Formats the changed-target text from the string table with the target root filled in.
 */
#include "engine/target_changed_message.h"

#include "base/string_table.h"
#include "base/text_id.h"

namespace vm {

std::string TargetChangedMessage(const std::string& targetRoot) {
    return FormatText(TextId::kTargetChanged, targetRoot.c_str());
}

}  // namespace vm
