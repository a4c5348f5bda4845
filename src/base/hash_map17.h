#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

// Hash over the name's UTF-16 code units that decides the bucket (and so the
// iteration order) of every keyed collection in a settings-type file.
std::uint32_t NameHash(std::string_view utf8Name);

// A map from text to value with 17 buckets. A new entry goes to the front of
// its bucket's chain; iteration walks buckets 0 to 16, each chain front to
// back. Where this order shows (sections of a job file written from scratch)
// it is part of the file format. Keys compare exactly.
template <class V>
class CHashMap17 {
public:
    using Entry = std::pair<std::string, V>;
    static constexpr size_t kBuckets = 17;

    class const_iterator {
    public:
        using value_type = Entry;
        using reference = const Entry&;
        using pointer = const Entry*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        const_iterator(const CHashMap17* map, size_t bucket, size_t index)
            : map_(map), bucket_(bucket), index_(index) {
            SkipEmpty();
        }
        reference operator*() const { return map_->buckets_[bucket_][index_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++index_;
            SkipEmpty();
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const {
            return bucket_ == o.bucket_ && index_ == o.index_;
        }

    private:
        void SkipEmpty() {
            while (bucket_ < kBuckets && index_ >= map_->buckets_[bucket_].size()) {
                ++bucket_;
                index_ = 0;
            }
        }
        const CHashMap17* map_ = nullptr;
        size_t bucket_ = kBuckets;
        size_t index_ = 0;
    };

    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, kBuckets, 0); }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        for (auto& b : buckets_)
            b.clear();
        count_ = 0;
    }

    const V* Find(std::string_view key) const {
        const auto& chain = buckets_[BucketOf(key)];
        for (const auto& e : chain)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    V* Find(std::string_view key) {
        return const_cast<V*>(static_cast<const CHashMap17*>(this)->Find(key));
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    // The value of `key`, inserted default-constructed at the front of its
    // chain when missing.
    V& operator[](std::string_view key) {
        if (V* v = Find(key))
            return *v;
        auto& chain = buckets_[BucketOf(key)];
        chain.insert(chain.begin(), Entry(std::string(key), V()));
        ++count_;
        return chain.front().second;
    }
    // Replaces an existing value in place or inserts a new entry.
    void Set(std::string_view key, V value) { (*this)[key] = std::move(value); }

    bool Remove(std::string_view key) {
        auto& chain = buckets_[BucketOf(key)];
        for (auto it = chain.begin(); it != chain.end(); ++it) {
            if (it->first == key) {
                chain.erase(it);
                --count_;
                return true;
            }
        }
        return false;
    }

    static size_t BucketOf(std::string_view key) { return NameHash(key) % kBuckets; }

private:
    std::array<std::vector<Entry>, kBuckets> buckets_;
    size_t count_ = 0;
};

}  // namespace vm
