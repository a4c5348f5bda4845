#pragma once

#include <string>

namespace vm {

// The 7-Zip program the archive engine runs: "7zz" (Debian package "7zip")
// in the directories of PATH. Empty when there is none.
std::string FindSevenZipProgram();

// The message for a missing 7-Zip program; the program does not start
// without it.
std::string SevenZipMissingText();

}  // namespace vm
