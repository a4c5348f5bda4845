#pragma once

#include <string>

namespace vm {

// The user manual: "doc/<language>/index.html" in the program directory
// (which ends in the separator), or the English one when there is none for
// that language. The English path is returned even when it is missing too;
// opening it then fails silently.
std::string ManualPath(const std::string& languageName, const std::string& programDirectory);

}  // namespace vm
