#pragma once

#include <string>

namespace vm {

// Full path of the running program file.
std::string ProgramPath();
// Directory of the program file, ending in the separator.
std::string ProgramDirectory();
// The user's own settings directory: $XDG_CONFIG_HOME (or ~/.config) plus
// "Vaultmoor/", ending in the separator. Not created here. Empty when
// neither variable holds an absolute path.
std::string UserSettingsDirectory();
// Creates every missing level of a directory path; an existing level is fine.
bool CreateDirectories(const std::string& path);

}  // namespace vm
