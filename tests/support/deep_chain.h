#pragma once

// Chains of directories deeper than the longest path the system takes in one
// piece, made and read through directory descriptors, one level open at a
// time.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace vm::test {

// The name of every level of a chain.
inline constexpr const char* kChainLevel = "d";

// Calls `visit(descriptor, level)` for `top` and each level of the chain of
// "d" directories below it, `levels` in all, holding one level open at a
// time; `visit` may create the next level. False when a level cannot be
// opened or `visit` says so.
inline bool ForEachLevel(const std::string& top, int levels,
                         const std::function<bool(int fd, int level)>& visit) {
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels; ++level) {
        if (fd < 0 || !visit(fd, level)) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        if (level + 1 == levels)
            break;
        const int next = openat(fd, kChainLevel, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

inline bool WriteFileAt(int dir, const char* name, const std::string& content, std::time_t time) {
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    const timespec times[2] = {{time, 0}, {time, 0}};
    const bool timed = futimens(fd, times) == 0;
    close(fd);
    return written && timed;
}

inline std::string ReadFileAt(int dir, const char* name) {
    const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    std::string content;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(got));
    close(fd);
    return content;
}

// The entries of a directory, sorted, directories marked with a '/'.
inline std::vector<std::string> Listing(int fd) {
    std::vector<std::string> names;
    const int copy = dup(fd);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (dir == nullptr)
        return {"<unreadable>"};
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
        names.push_back(S_ISDIR(st.st_mode) ? name + "/" : name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string Describe(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

// Sets the soft limit of open descriptors for the programs the test starts
// (they inherit it) and restores it at the end.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        if (soft == 0)
            return;
        rlimit limit = saved_;
        limit.rlim_cur = std::min(soft, saved_.rlim_max);
        set_ = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~DescriptorLimit() {
        if (set_)
            setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
    bool set_ = false;
};

// Creates the chain's next level in `fd` unless `level` is the last of
// `levels`; for ForEachLevel.
inline bool MakeNextLevel(int fd, int level, int levels) {
    return level + 1 == levels || mkdirat(fd, kChainLevel, 0755) == 0;
}

}  // namespace vm::test
