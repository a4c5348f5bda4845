#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

// How paths of one platform are spelt and compared. The path algebra takes a
// style so that both the Windows and the POSIX forms can be tested anywhere.
struct PathStyle {
    char separator = '/';
    bool caseSensitive = true;
    bool driveLetters = false;  // "C:\" roots and "\\server\share\" shares

    static constexpr PathStyle Posix() { return PathStyle{'/', true, false}; }
    static constexpr PathStyle Windows() { return PathStyle{'\\', false, true}; }
    static constexpr PathStyle Native() {
#ifdef _WIN32
        return Windows();
#else
        return Posix();
#endif
    }

    bool IsSeparator(char c) const {
        return c == separator || (driveLetters && c == '/');
    }
};

// The case-folded forms of the comparisons below.
int ComparePathsFolded(std::string_view a, std::string_view b);
bool PathStartsWithFolded(std::string_view path, std::string_view prefix);

// The comparisons run for every entry of every listing and every search of a
// sorted path array, so the byte-order case stays inline.

// The platform's path order: byte order on POSIX, case-folded ordinal order
// on Windows. Returns -1, 0 or 1.
inline int ComparePaths(std::string_view a, std::string_view b,
                        PathStyle style = PathStyle::Native()) {
    if (!style.caseSensitive)
        return ComparePathsFolded(a, b);
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
}

inline bool PathsEqual(std::string_view a, std::string_view b,
                       PathStyle style = PathStyle::Native()) {
    return style.caseSensitive ? a == b : ComparePathsFolded(a, b) == 0;
}

// True when `path` starts with `prefix` under the style's comparison.
inline bool PathStartsWith(std::string_view path, std::string_view prefix,
                           PathStyle style = PathStyle::Native()) {
    return style.caseSensitive ? path.starts_with(prefix) : PathStartsWithFolded(path, prefix);
}

// The first eight bytes of a name as a number that orders as the bytes do
// (bytes past the end count as zero): two names with different keys
// compare as their keys, so a sort mostly compares numbers.
inline std::uint64_t LeadingBytesKey(std::string_view name) {
    std::uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0U);
    return key;
}

// Sorts `items` by the paths or names `nameOf(item)` gives, in the
// platform's path order. Listings of thousands of names are sorted this way
// at every scan.
template <class T, class NameOf>
void SortByPath(std::vector<T>& items, const NameOf& nameOf, PathStyle style) {
    if (!style.caseSensitive) {
        std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
            return ComparePathsFolded(nameOf(a), nameOf(b)) < 0;
        });
        return;
    }
    std::vector<std::pair<std::uint64_t, T>> keyed;
    keyed.reserve(items.size());
    for (T& item : items)
        keyed.emplace_back(LeadingBytesKey(nameOf(item)), std::move(item));
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return std::string_view(nameOf(a.second)) < std::string_view(nameOf(b.second));
    });
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

}  // namespace vm
