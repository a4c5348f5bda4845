#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace vm::test {

// A fresh temporary directory for one test, removed with everything in it
// (read-only and locked entries included) when the object goes.
class CliTestTree {
public:
    bool Ok() const { return std::filesystem::is_directory(dir_.Path()); }
    // Ends in '/'.
    const std::string& Root() const { return dir_.Path(); }

    // Creates a directory (and its parents) below the root; returns its
    // path with '/'.
    std::string Dir(std::string_view relative) const { return dir_.MakeDir(relative); }

private:
    TempDir dir_{"vm_cli_"};
};

// `size` bytes that do not compress (the same for every call), to keep
// 7-Zip busy for a while.
inline std::string IncompressibleBytes(size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 88172645463325252ULL;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state);
    }
    return bytes;
}

// Writes a file with its directories; returns the path.
inline std::string WriteFile(const std::string& path, std::string_view content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

inline std::string ReadFile(const std::string& path) {
    return TempDir::Read(path);
}

inline bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

inline struct stat StatOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

// Sets the last-write (and last-access) time.
inline void SetTime(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline std::time_t TimeOf(const std::string& path) {
    return StatOf(path).st_mtim.tv_sec;
}

// Every entry below `dir` as a path relative to it, sorted; directories end
// in '/'.
inline std::vector<std::string> ListTree(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().string().substr(dir.size());
        if (it->is_directory(ec) && !it->is_symlink(ec))
            name += '/';
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a directory itself (not below it) that contain `part`.
inline std::vector<std::string> NamesContaining(const std::string& dir, std::string_view part) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vm::test
