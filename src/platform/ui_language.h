#pragma once

#include <optional>

namespace vm {

// The language identifier of the user's user-interface language as the
// system keeps it (Windows); nothing where the desktop names it through the
// locale variables instead (POSIX).
std::optional<int> SystemUiLanguageId();

}  // namespace vm
