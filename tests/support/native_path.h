#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vm::test {

// The system's separator: tests write relative paths with '/', and the
// engine's paths on Windows use '\\' throughout.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// `path` with each '/' as the system's separator.
inline std::string NativePath(std::string_view path) {
    std::string native(path);
#ifdef _WIN32
    for (char& c : native)
        if (c == '/')
            c = '\\';
#endif
    return native;
}

// A file system path from a UTF-8 text: the narrow forms of the standard
// library take the ANSI code page on Windows, not UTF-8.
inline std::filesystem::path Utf8Path(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The UTF-8 text of a file system path.
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace vm::test
