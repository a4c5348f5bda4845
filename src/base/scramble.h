#pragma once

#include <string>
#include <string_view>

namespace vm {

// The two fixed table sets of scrambled passwords.
enum class ScrambleTableSet { kArchive = 0, kMail = 1 };

// Scrambles the UTF-8 bytes of a text's first 100 characters into upper-case
// hex digits: 62 for fewer than 31 bytes, 202 up to 100 bytes (so ASCII text
// follows the character count), 804 for longer texts of other characters.
std::string ScrambleText(std::string_view text, ScrambleTableSet tables);
// Only texts of exactly 62, 202 or 804 digits unscramble; anything else
// gives "".
std::string UnscrambleText(std::string_view text, ScrambleTableSet tables);

}  // namespace vm
