/*
 * Parses the leading decimal integer of a typed text and clamps values outside the 32-bit range to
 * its limits.
 */
#include "presentation/widgets/leading_number.h"

#include <cstdint>
#include <limits>

namespace vm {

std::int32_t LeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // One past the 32-bit range is enough to know where to stop.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Capping at one past INT32_MAX keeps the 64-bit value from overflowing on long runs of
        // digits, and still lets "-2147483648" read exactly because its negation is INT32_MIN.
        // "99999999999" caps to 2147483648 and is then clamped to 2147483647.
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace vm
