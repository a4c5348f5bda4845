#pragma once

#include <cstdint>
#include <string_view>

namespace vm {

// The decimal number at the start of a text, as a user typed it into a
// number box: leading blanks and one sign are allowed, reading stops at the
// first character that is not a digit, and a text without digits gives 0.
// Numbers beyond the 32-bit range stop at its ends.
std::int32_t LeadingNumber(std::string_view text);

}  // namespace vm
