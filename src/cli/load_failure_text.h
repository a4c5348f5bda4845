#pragma once

#include <string>

namespace vm {

// Why a job or settings file could not be loaded, from the system error code
// of the load: what is wrong with the file, else the system's text.
std::string LoadFailureText(int error);

}  // namespace vm
