#pragma once

// Paths longer than one system call takes (PATH_MAX bytes with the final
// NUL). Such a path is reached through its parent directory, opened piece by
// piece, and the call is made with its *at variant on the last name. Paths
// that fit go to the system as they are, without any extra call.

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace vm {

// Whether `path` is too long to be handed to the system in one piece.
bool IsLongPath(std::string_view path);

// The parent directory of a path, held open, and the path's last name:
// together what an *at system call takes. Move-only.
class CLongPath {
public:
    CLongPath() = default;
    ~CLongPath();
    CLongPath(CLongPath&& other) noexcept;
    CLongPath& operator=(CLongPath&& other) noexcept;
    CLongPath(const CLongPath&) = delete;
    CLongPath& operator=(const CLongPath&) = delete;

    // Opens the directory that holds `path` (of any length) through a chain
    // of openat calls over pieces that each fit one call. A bare name is
    // taken relative to the current directory. Trailing '/' do not count as
    // a level. Symbolic links on the way are followed, as the system would
    // follow them in one call. Returns 0 or the system error code.
    int Open(const std::string& path);

    int Directory() const { return fd_; }  // AT_FDCWD for a bare name
    const char* Name() const { return name_.c_str(); }

private:
    void Close();

    int fd_ = AT_FDCWD;
    std::string name_;
};

// Runs `call(int directory, const char* name)`, which returns 0 or the
// system error code, on `path`: for a path that fits with AT_FDCWD and the
// path itself, and again through its opened parent directory when the path
// is too long or the system says so (ENAMETOOLONG).
template <class Call>
int AtPath(const std::string& path, Call&& call) {
    if (!IsLongPath(path)) {
        const int error = call(AT_FDCWD, path.c_str());
        if (error != ENAMETOOLONG)
            return error;
    }
    CLongPath at;
    if (const int error = at.Open(path); error != 0)
        return error;
    return call(at.Directory(), at.Name());
}

// The same for calls on two paths (renames):
// `call(int fromDirectory, const char* fromName, int toDirectory, const char* toName)`.
template <class Call>
int AtPaths(const std::string& from, const std::string& to, Call&& call) {
    if (!IsLongPath(from) && !IsLongPath(to)) {
        const int error = call(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
        if (error != ENAMETOOLONG)
            return error;
    }
    CLongPath fromAt;
    if (const int error = fromAt.Open(from); error != 0)
        return error;
    CLongPath toAt;
    if (const int error = toAt.Open(to); error != 0)
        return error;
    return call(fromAt.Directory(), fromAt.Name(), toAt.Directory(), toAt.Name());
}

// Calls `call(const char* path)` for functions without an *at variant, with
// the path itself when it fits and through "/proc/self/fd" otherwise.
template <class Call>
int ThroughDescriptorPath(const std::string& path, Call&& call) {
    return AtPath(path, [&call](int directory, const char* name) {
        if (directory == AT_FDCWD)
            return call(name);
        std::string through = "/proc/self/fd/" + std::to_string(directory) + "/" + name;
        return call(through.c_str());
    });
}

// Deletes the directory entry `path` (no directory) whatever its permission
// bits. Returns 0 or the system error code.
int UnlinkPath(const std::string& path);

// Creates a new file (mode 0600, opened for reading and writing with the
// extra `flags`) whose name is `pathTemplate` with its last six characters,
// "XXXXXX", replaced by letters and digits, which `pathTemplate` then shows.
// Like mkostemp, for paths of any length. Returns the descriptor, or -1 with
// errno set.
int CreateUniqueFile(std::string& pathTemplate, int flags);

// The same for a single name in the open directory `directory`: a symbolic
// link of the chosen name is never followed (O_EXCL | O_NOFOLLOW).
int CreateUniqueFileAt(int directory, std::string& nameTemplate, int flags);
// Creates a symbolic link with the text `text` under such a name in
// `directory`. Returns 0, or -1 with errno set.
int CreateUniqueSymlinkAt(const std::string& text, int directory, std::string& nameTemplate);

}  // namespace vm
