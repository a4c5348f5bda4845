/*
 * Keeps texts ordered by a stored comparison. Find binary-searches items_ and reports a miss as
 * the one's complement of the insertion point, and Insert turns that back into an index. InsertAt
 * and RemoveAt go straight to the vector without looking at the order, so callers that use them
 * must keep the order themselves.
 */
#include "base/sorted_string_array.h"

#include <utility>

#include "platform/text_convert.h"

namespace vm {

CSortedStringArray::CSortedStringArray() : compare_(&CompareNoCase) {}

CSortedStringArray::CSortedStringArray(Comparison compare) : compare_(std::move(compare)) {}

CSortedStringArray CSortedStringArray::ForPaths(PathStyle style) {
    return CSortedStringArray(
        [style](std::string_view a, std::string_view b) { return ComparePaths(a, b, style); });
}

std::ptrdiff_t CSortedStringArray::Find(std::string_view text) const {
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(items_.size()) - 1;
    while (low <= high) {
        // Computed as low plus half the distance so that low + high is never formed and cannot
        // overflow.
        const std::ptrdiff_t middle = low + (high - low) / 2;
        const int order = compare_(items_[static_cast<size_t>(middle)], text);
        if (order == 0)
            return middle;
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // On a miss, low is where text belongs. ~low is negative even when low is 0 (~0 is -1), so a
    // miss never looks like a hit. Example: items {"a","c"} and text "b" end with low 1, so Find
    // returns -2.
    return ~low;
}

bool CSortedStringArray::Insert(std::string_view text, bool allowDuplicate) {
    std::ptrdiff_t index = Find(text);
    // When duplicates are allowed and the text is found, it goes in at the equal element's index,
    // in front of it.
    if (index >= 0 && !allowDuplicate)
        return false;
    if (index < 0)
        index = ~index;
    InsertAt(static_cast<size_t>(index), std::string(text));
    return true;
}

void CSortedStringArray::InsertAt(size_t index, std::string text) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
}

void CSortedStringArray::RemoveAt(size_t index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace vm
