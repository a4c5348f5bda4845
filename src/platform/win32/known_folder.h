#pragma once

#include <windows.h>
// These need windows.h before them.
#include <shlobj.h>

#include <string>

namespace vm {

// The path of a shell folder (FOLDERID_...) without a trailing backslash;
// with `create` a missing folder is created. Empty when the shell knows
// none.
std::string KnownFolderPath(REFKNOWNFOLDERID id, bool create = false);

}  // namespace vm
