#pragma once

#include <string>

namespace vm {

// The user's home directory: $HOME when it is set to a full path, else the
// one the user database names. Empty when neither knows one.
std::string HomeDirectory();

}  // namespace vm
