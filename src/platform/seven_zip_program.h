#pragma once

#include <string>

namespace vm {

// The 7-Zip console program the archive engine runs; empty when there is
// none. Linux: "7zz" (Debian package "7zip") in the directories of PATH.
// Windows: "7z.exe" beside this program, in the directories of PATH, or
// where the 7-Zip installer puts it ("%ProgramFiles%\7-Zip\").
std::string FindSevenZipProgram();

// The message for a missing 7-Zip program, telling how to get it; the
// program does not start without it.
std::string SevenZipMissingText();

}  // namespace vm
