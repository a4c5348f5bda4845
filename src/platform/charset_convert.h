#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vm {

// Converts valid UTF-8 text into the charset of that name ("iso-8859-1",
// "iso-2022-jp", "ks_c_5601" ...). Gives nothing when the system cannot
// convert into that charset or when the text holds a character the charset
// lacks. A stateful charset ends in its initial state.
std::optional<std::string> ConvertUtf8ToCharset(std::string_view utf8, std::string_view charset);

}  // namespace vm
