#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_style.h"

namespace vm {

// Texts kept in ascending order of a comparison, found by binary search.
// The default order is the user's case-insensitive text order; lists of
// paths use the platform's path order (ForPaths). Callers keep the order:
// they Find, then insert at the index found or at the insertion point.
class CSortedStringArray {
public:
    // Returns <0, 0 or >0.
    using Comparison = std::function<int(std::string_view, std::string_view)>;
    using const_iterator = std::vector<std::string>::const_iterator;

    CSortedStringArray();
    explicit CSortedStringArray(Comparison compare);
    static CSortedStringArray ForPaths(PathStyle style = PathStyle::Native());

    // The index of an element equal under the comparison, or the one's
    // complement of the insertion point (a negative number).
    std::ptrdiff_t Find(std::string_view text) const;
    // Finds and inserts at the right place; with allowDuplicate false an
    // element already present is not inserted again. True when inserted.
    bool Insert(std::string_view text, bool allowDuplicate);

    void InsertAt(size_t index, std::string text);
    void RemoveAt(size_t index);
    void Clear() { items_.clear(); }

    const std::string& operator[](size_t index) const { return items_[index]; }
    size_t GetCount() const { return items_.size(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Same count and the same elements in the same order, compared exactly.
    bool operator==(const CSortedStringArray& other) const { return items_ == other.items_; }

private:
    Comparison compare_;
    std::vector<std::string> items_;
};

}  // namespace vm
