#pragma once

// File trees with any name bytes at any depth, built, read and removed
// through directory descriptors only: no path handed to the system is ever
// longer than one name, so trees deeper than PATH_MAX work like any other.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm::test {

// An open descriptor, closed when the object goes.
class OpenFd {
public:
    explicit OpenFd(int fd = -1) : fd_(fd) {}
    ~OpenFd() {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenFd(OpenFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFd& operator=(OpenFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    OpenFd(const OpenFd&) = delete;
    OpenFd& operator=(const OpenFd&) = delete;

    int Get() const { return fd_; }
    bool Ok() const { return fd_ >= 0; }

private:
    int fd_;
};

inline OpenFd OpenDirectoryAt(int parent, const std::string& name) {
    return OpenFd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in an open directory, without "." and "..".
inline std::vector<std::string> NamesIn(int fd) {
    std::vector<std::string> names;
    const int copy = dup(fd);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (dir == nullptr) {
        if (copy >= 0)
            close(copy);
        return names;
    }
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

// The levels of a relative path ("a/b/c.txt" -> a, b, c.txt).
inline std::vector<std::string> Levels(std::string_view relative) {
    std::vector<std::string> levels;
    size_t begin = 0;
    while (begin < relative.size()) {
        size_t end = relative.find('/', begin);
        if (end == std::string_view::npos)
            end = relative.size();
        if (end > begin)
            levels.emplace_back(relative.substr(begin, end - begin));
        begin = end + 1;
    }
    return levels;
}

// The directory `relative` below `root`, with every missing level created.
inline OpenFd MakeDirectoriesBelow(const std::string& root, std::string_view relative) {
    OpenFd current(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& level : Levels(relative)) {
        if (!current.Ok())
            break;
        mkdirat(current.Get(), level.c_str(), 0755);
        current = OpenDirectoryAt(current.Get(), level);
    }
    return current;
}

// Writes the file `relative` (its last level is the file) below `root` with
// its directories and gives it the last-write time `time`.
inline bool WriteFileBelow(const std::string& root, std::string_view relative,
                           std::string_view content, std::time_t time) {
    const size_t slash = relative.rfind('/');
    const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    const OpenFd dir = MakeDirectoriesBelow(
        root, slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash));
    if (!dir.Ok())
        return false;
    const OpenFd file(openat(dir.Get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.Ok() ||
        write(file.Get(), content.data(), content.size()) != static_cast<ssize_t>(content.size()))
        return false;
    const timespec times[2] = {{time, 0}, {time, 0}};
    return futimens(file.Get(), times) == 0;
}

// Removes `name` in the open directory `parent`, with everything below it.
inline void RemoveTreeAt(int parent, const std::string& name) {
    if (unlinkat(parent, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    {
        const OpenFd dir = OpenDirectoryAt(parent, name);
        if (!dir.Ok())
            return;
        fchmod(dir.Get(), 0755);
        for (const std::string& entry : NamesIn(dir.Get()))
            RemoveTreeAt(dir.Get(), entry);
    }
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// The directory `relative` below `root`, opened level by level; not open
// when a level is missing.
inline OpenFd OpenBelow(const std::string& root, std::string_view relative) {
    OpenFd dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& level : Levels(relative)) {
        if (!dir.Ok())
            break;
        dir = OpenDirectoryAt(dir.Get(), level);
    }
    return dir;
}

// Removes the file or directory `relative` below `root`.
inline void RemoveBelow(const std::string& root, std::string_view relative) {
    while (relative.ends_with('/'))
        relative.remove_suffix(1);
    const size_t slash = relative.rfind('/');
    const OpenFd dir = OpenBelow(
        root, slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash));
    if (dir.Ok())
        RemoveTreeAt(
            dir.Get(),
            std::string(slash == std::string_view::npos ? relative : relative.substr(slash + 1)));
}

// Every entry below an open directory: relative path (directories end in
// '/') -> "file:" and the content, "dir", "link:" and the link's text, or
// "other".
inline void ReadTreeAt(int fd, const std::string& prefix,
                       std::map<std::string, std::string>& tree) {
    for (const std::string& name : NamesIn(fd)) {
        struct stat info {};
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            tree[prefix + name + "/"] = "dir";
            const OpenFd sub = OpenDirectoryAt(fd, name);
            if (sub.Ok())
                ReadTreeAt(sub.Get(), prefix + name + "/", tree);
        } else if (S_ISREG(info.st_mode)) {
            std::string content = "file:";
            const OpenFd file(openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            char buffer[4096];
            ssize_t got = 0;
            while (file.Ok() && (got = read(file.Get(), buffer, sizeof buffer)) > 0)
                content.append(buffer, static_cast<size_t>(got));
            tree[prefix + name] = std::move(content);
        } else if (S_ISLNK(info.st_mode)) {
            char buffer[4096];
            const ssize_t got = readlinkat(fd, name.c_str(), buffer, sizeof buffer);
            tree[prefix + name] = "link:" + std::string(buffer, got > 0 ? size_t(got) : 0);
        } else {
            tree[prefix + name] = "other";
        }
    }
}

// A byte-wise picture of the tree below `dir` (names and contents), for
// comparing a source tree with its copy; empty when `dir` is not there.
inline std::map<std::string, std::string> ReadTree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    const OpenFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Ok())
        ReadTreeAt(fd.Get(), "", tree);
    return tree;
}

}  // namespace vm::test
