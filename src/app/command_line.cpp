/*
 * Parses the program's command line in two steps. TokenizeCommandLine splits the raw text into
 * tokens at spaces and groups text with double quotes. ClassifyArguments then takes one job file
 * and an option bit for each token found in kOptions. ParseCommandLine chains the two, and
 * CommandLineResultTextId gives the message text for a failed result.
 */
#include "app/command_line.h"

#include <utility>

#include "base/text_id.h"
#include "platform/text_convert.h"

namespace vm {
namespace {

struct Option {
    std::string_view text;
    std::uint32_t bit;
};

// Each option must match a whole token, so "-bq" is not read as -b and -q but is unknown.
constexpr Option kOptions[] = {
    {"-b", command_line_flags::kBackup},     {"-c", command_line_flags::kCleanup},
    {"-q", command_line_flags::kQuiet},      {"-x", command_line_flags::kExit},
    {"-m", command_line_flags::kMinimize},   {"-ps", command_line_flags::kStandby},
    {"-ph", command_line_flags::kHibernate}, {"-po", command_line_flags::kPowerOff},
};

}  // namespace

std::vector<std::string> TokenizeCommandLine(std::string_view args) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false;
    for (const char c : args) {
        if (quoted) {
            if (c == '"') {
                // A closing quote stores the token even when it is empty.
                quoted = false;
                tokens.push_back(std::exchange(current, {}));
            } else {
                current += c;
            }
        } else if (c == ' ') {
            // A run of spaces yields no empty tokens; only a pair of quotes can make one, so '""
            // -b' gives "" and "-b".
            if (!current.empty())
                tokens.push_back(std::exchange(current, {}));
        } else if (c == '"') {
            // An opening quote continues a token already begun: ab"cd" is abcd.
            quoted = true;
        } else {
            current += c;
        }
    }
    // Also stored when the closing quote is missing.
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

std::uint32_t CommandLineOptionBit(std::string_view token) {
    for (const Option& option : kOptions) {
        if (CompareNoCase(token, option.text) == 0)
            return option.bit;
    }
    return 0;
}

ParsedCommandLine ClassifyArguments(const std::vector<std::string>& tokens) {
    ParsedCommandLine parsed;
    for (const std::string& token : tokens) {
        // Any token not starting with '-' is taken as the job file. A second one stops the parse,
        // so "a b" gives kCommandLineMultipleJobFiles with jobFile "a". An empty token also counts
        // as a second one once a name is set, so 'a ""' fails the same way.
        if (token.empty() || token.front() != '-') {
            if (!parsed.jobFile.empty()) {
                parsed.result = kCommandLineMultipleJobFiles;
                return parsed;
            }
            // An empty token leaves the name empty, so it does not count as one.
            parsed.jobFile = token;
            continue;
        }
        const std::uint32_t bit = CommandLineOptionBit(token);
        if (bit == 0) {
            parsed.result = kCommandLineUnknownOption;
            return parsed;
        }
        parsed.flags |= bit;
    }
    const std::uint32_t runBits = command_line_flags::kBackup | command_line_flags::kCleanup;
    // Checked only after every token, so options may stand before or after the job file; options
    // such as -q or -m alone need no job file.
    if ((parsed.flags & runBits) != 0 && parsed.jobFile.empty()) {
        parsed.result = kCommandLineNoJobFile;
    }
    return parsed;
}

ParsedCommandLine ParseCommandLine(std::string_view args) {
    return ClassifyArguments(TokenizeCommandLine(args));
}

TextId CommandLineResultTextId(int result) {
    switch (result) {
        case kCommandLineUnknownOption:
            return TextId::kUnknownCommandLineOption;
        case kCommandLineNoJobFile:
            return TextId::kJobFileNotSpecified;
        case kCommandLineMultipleJobFiles:
            return TextId::kMultipleJobFiles;
        default:
            return TextId{};
    }
}

}  // namespace vm
