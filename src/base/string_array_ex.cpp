/*
 * Positions go straight to the underlying vector: InsertAt moves later elements up by one and
 * RemoveAt moves them down.
 */
#include "base/string_array_ex.h"

#include <utility>

namespace vm {

void CStringArrayEx::InsertAt(size_t index, std::string text) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
}

void CStringArrayEx::RemoveAt(size_t index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace vm
