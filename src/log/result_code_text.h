#pragma once

#include <cstdint>
#include <string>

namespace vm {

// Results of archive engine operations are the engine's exit code with this
// bit set, which keeps them apart from system error codes.
inline constexpr std::int32_t kArchiveEngineFlag = 0x20000000;

// The text of an archive engine result from flag + 1 to flag + 255
// ("Warnings issued" …, "Unknown error" for codes without their own text);
// empty for any other code.
std::string ArchiveResultText(std::int32_t code);

// The system's message for an error code without leading and trailing white
// space; empty when the system has no message for it.
std::string SystemMessageText(int code);

// A file's result as the human-readable log shows it: the decimal code and,
// when there is a text for it, " (" text ")". Archive members take the
// archive texts for archive engine results, everything else the system's.
std::string CodeWithText(std::int32_t code, bool archiveMember);

}  // namespace vm
