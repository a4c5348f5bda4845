#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vm {

// A plain array of texts with no order of its own that compares exactly
// with another (same count, same elements in the same order).
class CStringArrayEx {
public:
    using iterator = std::vector<std::string>::iterator;
    using const_iterator = std::vector<std::string>::const_iterator;

    CStringArrayEx() = default;
    CStringArrayEx(std::initializer_list<std::string> items) : items_(items) {}

    // Appends and returns the new element's index.
    size_t Add(std::string text) {
        items_.push_back(std::move(text));
        return items_.size() - 1;
    }
    void InsertAt(size_t index, std::string text);
    void RemoveAt(size_t index);
    void Clear() { items_.clear(); }

    std::string& operator[](size_t index) { return items_[index]; }
    const std::string& operator[](size_t index) const { return items_[index]; }
    size_t GetCount() const { return items_.size(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    bool operator==(const CStringArrayEx&) const = default;

private:
    std::vector<std::string> items_;
};

}  // namespace vm
