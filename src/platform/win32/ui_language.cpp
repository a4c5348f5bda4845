/*
 * Gives the user's default Windows UI language identifier; on this platform the optional is always
 * filled.
 */
#include "platform/ui_language.h"

#include <windows.h>

namespace vm {

std::optional<int> SystemUiLanguageId() {
    return static_cast<int>(::GetUserDefaultUILanguage());
}

}  // namespace vm
