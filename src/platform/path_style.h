#pragma once

#include <string_view>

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

    bool IsSeparator(char c) const { return c == separator || (driveLetters && c == '/'); }
};

// The platform's path order: byte order on POSIX, case-folded ordinal order
// on Windows. Returns <0, 0 or >0.
int ComparePaths(std::string_view a, std::string_view b, PathStyle style = PathStyle::Native());
bool PathsEqual(std::string_view a, std::string_view b, PathStyle style = PathStyle::Native());

// True when `path` starts with `prefix` under the style's comparison.
bool PathStartsWith(std::string_view path, std::string_view prefix,
                    PathStyle style = PathStyle::Native());

}  // namespace vm
