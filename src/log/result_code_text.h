#pragma once

#include <cstdint>
#include <string>

#include "engine/archive/archive_result.h"

namespace vm {

// The system's message for an error code without leading and trailing white
// space; empty when the system has no message for it.
std::string SystemMessageText(int code);

// A file's result as the human-readable log shows it: the decimal code and,
// when there is a text for it, " (" text ")". Archive members take the
// archive texts for archive engine results, everything else the system's.
std::string CodeWithText(std::int32_t code, bool archiveMember);

}  // namespace vm
