#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Splits a parameter text into arguments as a POSIX shell splits words, but
// without any expansion: blanks (space, tab, line break) separate words;
// single quotes keep everything up to the next single quote; double quotes
// keep everything up to the next unescaped double quote, where a backslash
// escapes only '$', '`', '"', '\' and a line break; outside quotes a
// backslash keeps the next character (a backslash before a line break joins
// the lines). "" and '' give an empty argument. A quote left open runs to
// the end of the text. Nothing else is special: "$HOME", "*" or ";" are
// passed on as they stand.
std::vector<std::string> SplitShellWords(std::string_view text);

}  // namespace vm
