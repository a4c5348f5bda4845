/*
 * Reports no system UI language id here.
 */
#include "platform/ui_language.h"

namespace vm {

std::optional<int> SystemUiLanguageId() {
    return std::nullopt;
}

}  // namespace vm
