#pragma once

#include <string>
#include <string_view>

namespace vm {

// The two fixed table sets of scrambled passwords.
enum class ScrambleTableSet { kArchive = 0, kMail = 1 };

// Scrambles the UTF-8 bytes of a text into 62 or 202 upper-case hex digits.
std::string ScrambleText(std::string_view text, ScrambleTableSet tables);
// Only texts of exactly 62 or 202 digits unscramble; anything else gives "".
std::string UnscrambleText(std::string_view text, ScrambleTableSet tables);

}  // namespace vm
