#pragma once

#include <string>
#include <string_view>

namespace vm {

// Makes a text safe for a log file: every byte that does not begin a
// well-formed UTF-8 sequence is shown as \xHH, so a file name from a
// foreign character set stays visible and the log stays valid UTF-8.
// With `controlCharacters` the C0 controls and DEL are shown the same way,
// so a file name holding a line break cannot add lines to the log.
std::string EscapeForLog(std::string_view text, bool controlCharacters = true);

}  // namespace vm
