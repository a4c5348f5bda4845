#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// One argument as the C run-time (and CommandLineToArgvW) reads it back
// from a command line: as it is when it holds no blank, tab or double
// quote; else in double quotes, with the backslashes before a quote (and
// before the closing one) doubled and each quote escaped.
std::wstring QuoteCommandLineArgument(std::wstring_view argument);

// A whole command line: `program` and every argument quoted, separated by
// blanks.
std::wstring CommandLine(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace vm
