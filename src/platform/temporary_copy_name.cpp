/*
 * Recognises the names of temporary copies: a leading dot, at least one more character, then the
 * copy marker and exactly six ASCII letters or digits at the end.
 */
#include <algorithm>

#include "platform/file_copy.h"

namespace vm {

namespace {

// The random part that ends a temporary copy's name.
constexpr std::size_t kRandomLength = 6;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsTemporaryCopyName(std::string_view name) {
    // With a marker of m characters the shortest accepted name has m + 8: the dot, one character,
    // the marker and the six random ones.
    const size_t suffix = kTemporaryCopyMarker.size() + kRandomLength;
    if (name.size() < 2 + suffix || name.front() != '.')
        return false;
    const std::string_view tail = name.substr(name.size() - suffix);
    return tail.starts_with(kTemporaryCopyMarker) &&
           std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(kTemporaryCopyMarker.size()),
                       tail.end(), IsLetterOrDigit);
}

}  // namespace vm
