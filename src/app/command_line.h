#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_id.h"

namespace vm {

// CommandLineFlags: one bit per option; options compare without regard to case.
namespace command_line_flags {
inline constexpr std::uint32_t kBackup = 0x01;     // "-b"
inline constexpr std::uint32_t kCleanup = 0x02;    // "-c"
inline constexpr std::uint32_t kQuiet = 0x04;      // "-q"
inline constexpr std::uint32_t kExit = 0x08;       // "-x"
inline constexpr std::uint32_t kMinimize = 0x10;   // "-m"
inline constexpr std::uint32_t kStandby = 0x20;    // "-ps"
inline constexpr std::uint32_t kHibernate = 0x40;  // "-ph"
inline constexpr std::uint32_t kPowerOff = 0x80;   // "-po"
}  // namespace command_line_flags

// Result codes of the parser.
enum CommandLineResult : int {
    kCommandLineOk = 0,
    kCommandLineUnknownOption = 1,
    kCommandLineNoJobFile = 2,
    kCommandLineMultipleJobFiles = 3,
};

struct ParsedCommandLine {
    std::string jobFile;  // as given; empty when none
    std::uint32_t flags = 0;
    int result = kCommandLineOk;

    bool operator==(const ParsedCommandLine&) const = default;
};

// Parses the arguments (without the program's own name): splits them into
// tokens, then classifies the tokens.
ParsedCommandLine ParseCommandLine(std::string_view args);

// The first stage alone: a space outside quotes separates tokens, double
// quotes group (and are dropped); a closing quote stores the token even when
// it is empty.
std::vector<std::string> TokenizeCommandLine(std::string_view args);

// The second stage alone, for arguments that are already split (argv).
// Stops at the first error.
ParsedCommandLine ClassifyArguments(const std::vector<std::string>& tokens);

// The option's bit, or 0 when the token is no known option.
std::uint32_t CommandLineOptionBit(std::string_view token);

// Number of the message text for a result code (caption "Error"); 0 for
// success or an unknown code.
TextId CommandLineResultTextId(int result);

}  // namespace vm
