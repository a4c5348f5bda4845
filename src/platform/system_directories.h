#pragma once

#include <string>
#include <vector>

namespace vm {

// The system's own trees: nothing below them is a place for backups. Each
// ends in the separator.
std::vector<std::string> SystemTrees();

// The file system's root and the shared roots that hold other people's or
// other programs' data: none of them is a place for backups, while a
// directory of one's own below them is fine. Each ends in the separator.
std::vector<std::string> SharedRoots();

}  // namespace vm
