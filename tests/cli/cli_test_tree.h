#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/native_path.h"
#include "support/temp_dir.h"
#ifdef _WIN32
#include "platform/win32/wide_text.h"
#endif

namespace vm::test {

// A fresh temporary directory for one test, removed with everything in it
// (read-only and locked entries included) when the object goes.
class CliTestTree {
public:
    bool Ok() const { return std::filesystem::is_directory(dir_.Path()); }
    // Ends in the separator.
    const std::string& Root() const { return dir_.Path(); }

    // Creates a directory (and its parents) below the root (`relative`
    // separates with '/'); returns its path, ending in the separator.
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

// `path` with '/' as separator, as ListTree gives names on every system.
inline std::string SlashPath(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// Writes a file with its directories; returns the path.
inline std::string WriteFile(const std::string& path, std::string_view content) {
    std::filesystem::create_directories(Utf8Path(path).parent_path());
    std::ofstream(Utf8Path(path), std::ios::binary | std::ios::trunc) << content;
    return path;
}

inline std::string ReadFile(const std::string& path) {
    return TempDir::Read(path);
}

// A last-write time since 1970.
struct WriteTime {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const WriteTime&) const = default;
};

#ifdef _WIN32

// FILETIME counts 100 ns from 1601.
inline constexpr std::int64_t kFileTimeTo1970 = 116444736000000000LL;

inline bool Exists(const std::string& path) {
    return ::GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline WriteTime WriteTimeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &data))
        return {};
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
         data.ftLastWriteTime.dwLowDateTime) -
        kFileTimeTo1970;
    // Floor division, for times before 1970.
    const std::int64_t seconds = ticks >= 0 ? ticks / 10000000 : -((-ticks + 9999999) / 10000000);
    return {seconds, static_cast<long>((ticks - seconds * 10000000) * 100)};
}

// Sets the last-write (and last-access) time of a file or directory, to the
// 100 ns the file system keeps.
inline void SetTime(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
    const HANDLE handle = ::CreateFileW(
        WideText(path).c_str(), FILE_WRITE_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    const std::int64_t ticks =
        static_cast<std::int64_t>(seconds) * 10000000 + nanoseconds / 100 + kFileTimeTo1970;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    ::SetFileTime(handle, nullptr, &time, &time);
    ::CloseHandle(handle);
}

#else

inline bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

inline struct stat StatOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

inline WriteTime WriteTimeOf(const std::string& path) {
    const timespec written = StatOf(path).st_mtim;
    return {written.tv_sec, written.tv_nsec};
}

// Sets the last-write (and last-access) time.
inline void SetTime(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

#endif

inline std::time_t TimeOf(const std::string& path) {
    return static_cast<std::time_t>(WriteTimeOf(path).seconds);
}

// Every entry below `dir` as a path relative to it with '/' on every
// system, sorted; directories end in '/'.
inline std::vector<std::string> ListTree(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path root = Utf8Path(dir);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = SlashPath(PathText(it->path()).substr(dir.size()));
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
    for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(dir), ec)) {
        const std::string name = PathText(entry.path().filename());
        if (name.find(part) != std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vm::test
