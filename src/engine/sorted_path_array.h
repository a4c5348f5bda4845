#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_style.h"

namespace vm {

// Records with a `Path` member, kept sorted by path under the platform's
// path comparison and found by binary search. Indices are std::ptrdiff_t so
// that Find can return the one's complement of an insertion point.
template <class Record>
class CSortedPathArray {
public:
    using const_iterator = typename std::vector<Record>::const_iterator;

    explicit CSortedPathArray(PathStyle style = PathStyle::Native()) : style_(style) {}

    PathStyle Style() const { return style_; }

    // The index of the record with an equal path, or the one's complement
    // of the insertion point (a negative number).
    std::ptrdiff_t Find(std::string_view path) const { return Search(0, Size(), path); }

    // Find for a walk through paths in ascending order: `hint` is where the
    // walk stands (the index after the previous path found, or the previous
    // insertion point), and a path found there takes one comparison.
    std::ptrdiff_t FindFrom(std::ptrdiff_t hint, std::string_view path) const {
        if (hint < 0 || hint >= Size())
            return Find(path);
        const int c = ComparePaths(records_[static_cast<size_t>(hint)].Path, path, style_);
        if (c == 0)
            return hint;
        return c < 0 ? Search(hint + 1, Size(), path) : Search(0, hint, path);
    }

    // For a directory path: the index of a record at or below it, that is
    // the record at or just before the insertion point whose path begins
    // with `prefix`; else the result of Find.
    std::ptrdiff_t FindPrefix(std::string_view prefix) const {
        const std::ptrdiff_t found = Find(prefix);
        if (found >= 0)
            return found;
        const std::ptrdiff_t at = ~found;
        for (const std::ptrdiff_t index : {at, at - 1}) {
            if (index >= 0 && index < Size() &&
                PathStartsWith(records_[static_cast<size_t>(index)].Path, prefix, style_)) {
                return index;
            }
        }
        return found;
    }

    // Replaces the record of the same path or inserts it in its place;
    // returns its index.
    std::ptrdiff_t InsertOrReplace(Record record) {
        const std::ptrdiff_t found = Find(record.Path);
        if (found >= 0) {
            records_[static_cast<size_t>(found)] = std::move(record);
            return found;
        }
        records_.insert(records_.begin() + ~found, std::move(record));
        return ~found;
    }

    // Bulk filling. Append adds at the end without keeping the order; Sort
    // then restores it, and of records with equal paths keeps the one
    // appended last (as InsertOrReplace would). Append needs no order at
    // all, but records appended in ascending path order, as from a sorted
    // directory listing, make Sort free. Nothing but Append may be called
    // between the first Append and Sort.
    void Append(Record record) {
        if (!records_.empty() && !unsorted_ &&
            ComparePaths(records_.back().Path, record.Path, style_) >= 0) {
            unsorted_ = true;
        }
        records_.push_back(std::move(record));
    }
    void Sort() {
        if (!unsorted_)
            return;
        unsorted_ = false;
        std::stable_sort(records_.begin(), records_.end(),
                         [this](const Record& a, const Record& b) {
                             return ComparePaths(a.Path, b.Path, style_) < 0;
                         });
        // Of each run of equal paths keep the last one.
        size_t out = 0;
        for (size_t i = 0; i < records_.size(); ++i) {
            const bool lastOfRun =
                i + 1 == records_.size() ||
                ComparePaths(records_[i].Path, records_[i + 1].Path, style_) != 0;
            if (!lastOfRun)
                continue;
            if (out != i)
                records_[out] = std::move(records_[i]);
            ++out;
        }
        records_.resize(out);
    }

    const Record& Get(std::ptrdiff_t index) const { return records_[static_cast<size_t>(index)]; }
    const Record& operator[](std::ptrdiff_t index) const { return Get(index); }
    // Replaces the record at an index; its path must keep the order.
    void Set(std::ptrdiff_t index, Record record) {
        records_[static_cast<size_t>(index)] = std::move(record);
    }
    // The record at an index to change in place; its path must stay.
    Record& At(std::ptrdiff_t index) { return records_[static_cast<size_t>(index)]; }
    void RemoveAll() {
        records_.clear();
        unsorted_ = false;
    }
    void Reserve(size_t count) { records_.reserve(count); }

    std::ptrdiff_t Size() const { return static_cast<std::ptrdiff_t>(records_.size()); }
    bool Empty() const { return records_.empty(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }

private:
    // Find within the indices [low, high), which the path is known to lie
    // between.
    std::ptrdiff_t Search(std::ptrdiff_t low, std::ptrdiff_t high, std::string_view path) const {
        while (low < high) {
            const std::ptrdiff_t mid = low + (high - low) / 2;
            const int c = ComparePaths(records_[static_cast<size_t>(mid)].Path, path, style_);
            if (c == 0)
                return mid;
            if (c < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return ~low;
    }

    PathStyle style_;
    std::vector<Record> records_;
    bool unsorted_ = false;  // an Append broke the order
};

}  // namespace vm
