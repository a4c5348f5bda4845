/*
 * Wraps POSIX file-system calls behind a platform-neutral interface: directory handles that list,
 * query and open entries relative to an open directory stream, path functions that stat,
 * time-stamp, chmod, create, remove and rename, and accessors for "user." extended attributes
 * presented as streams. Path calls go through AtPath, AtPaths or ThroughDescriptorPath, which hand
 * their callbacks a directory descriptor and a name or a path string. Most calls that query or
 * change an entry pass a no-follow flag, so a link at the end of a path is acted on itself. Stat
 * results become FileInfo with Windows-like attribute bits, and results are 0 or an errno code.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/posix/long_path.h"
#include "platform/posix/user_streams.h"

namespace vm {

namespace {

bool IsDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

// Directory paths carry a trailing '/', but the system would then resolve a
// symbolic link at the end of the path. Every call that must act on the link
// itself gets the path without it.
std::string WithoutTrailingSlashes(const std::string& path) {
    // end > 1 keeps a lone root: "/" stays "/", while "a/b//" becomes "a/b".
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    return path.substr(0, end);
}

// With no '/' the whole path is the name; "a/b" gives "b", and "a/" gives "".
std::string_view LastComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

FileTime ToFileTime(const timespec& ts) {
    // A valid tv_nsec stays below one billion, so it fits 32 bits.
    return FileTime{static_cast<std::int64_t>(ts.tv_sec), static_cast<std::int32_t>(ts.tv_nsec)};
}

timespec ToTimespec(FileTime time) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(time.seconds);
    ts.tv_nsec = time.nanoseconds;
    return ts;
}

EntryType TypeOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryType::kFile;
    if (S_ISDIR(mode))
        return EntryType::kDirectory;
    if (S_ISLNK(mode))
        return EntryType::kSymlink;
    return EntryType::kOther;
}

// DT_UNKNOWN, which some file systems report for every entry, also lands in kOther here;
// ListNamesAndTypes stats those entries instead.
EntryType TypeOfDirent(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryType::kFile;
        case DT_DIR:
            return EntryType::kDirectory;
        case DT_LNK:
            return EntryType::kSymlink;
        default:
            return EntryType::kOther;
    }
}

// A link gets kReparsePoint and never kReadOnly; any other entry without the owner's write bit is
// read-only. A leading dot hides an entry, as for ".profile", but "." and ".." are not hidden.
std::uint32_t AttributesOf(EntryType type, mode_t mode, std::string_view name) {
    std::uint32_t attributes = 0;
    if (type == EntryType::kDirectory)
        attributes |= attr::kDirectory;
    if (type == EntryType::kSymlink)
        attributes |= attr::kReparsePoint;
    else if ((mode & S_IWUSR) == 0)
        attributes |= attr::kReadOnly;
    if (!name.empty() && name.front() == '.' && !IsDotOrDotDot(name))
        attributes |= attr::kHidden;
    return attributes;
}

void FillInfo(const struct stat& st, std::string_view name, FileInfo& info) {
    info.type = TypeOfMode(st.st_mode);
    info.attributes = AttributesOf(info.type, st.st_mode, name);
    // 07777 keeps the permission, set-ID and sticky bits and drops the file-type bits.
    info.mode = st.st_mode & 07777;
    // As on Windows, directories have no size; a link's is its text's.
    info.size = info.type == EntryType::kFile || info.type == EntryType::kSymlink
                    ? static_cast<std::int64_t>(st.st_size)
                    : 0;
    info.lastWrite = ToFileTime(st.st_mtim);
    info.lastAccess = ToFileTime(st.st_atim);
}

DIR* AsDir(void* dir) {
    return static_cast<DIR*>(dir);
}

// Reads a directory stream from its start and calls `onItem(item, name)` for
// every entry but "." and ".." until it returns false. Returns 0 or the
// system error code of reading.
template <typename OnItem>
int ReadEntries(DIR* stream, OnItem onItem) {
    // Rewinding makes every listing of the same handle start again at the first entry.
    rewinddir(stream);
    for (;;) {
        // readdir returns null both at the end and on failure; only errno cleared beforehand tells
        // them apart, so the end returns 0.
        errno = 0;
        const dirent* item = readdir(stream);
        if (item == nullptr)
            return errno;
        const std::string_view name(item->d_name);
        if (!IsDotOrDotDot(name) && !onItem(*item, name))
            return 0;
    }
}

// Wraps a freshly opened directory descriptor into a stream; the descriptor
// is closed on failure.
int AdoptDescriptor(int fd, void*& dir) {
    // A negative fd is the failed openat passed straight in, and errno still holds its error.
    if (fd < 0)
        return errno;
    DIR* stream = fdopendir(fd);
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        return error;
    }
    dir = stream;
    return 0;
}

// Rejects an empty name, any '/', and an embedded NUL that would cut the C string short; "." and
// ".." pass.
bool IsSingleName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A single name as the system takes it, without a heap copy: no name in a
// directory is longer than NAME_MAX.
class CEntryName {
public:
    // text_ holds NAME_MAX bytes plus the terminating NUL; a longer name is not copied and only
    // Error() reports it.
    explicit CEntryName(std::string_view name) : valid_(name.size() <= NAME_MAX) {
        if (valid_) {
            std::memcpy(text_, name.data(), name.size());
            text_[name.size()] = '\0';
        }
    }
    // 0, or the error a system call would give for the name.
    int Error() const { return valid_ ? 0 : ENAMETOOLONG; }
    const char* c_str() const { return text_; }

private:
    bool valid_;
    char text_[NAME_MAX + 1];
};

int SetTimes(const std::string& path, const timespec (&times)[2]) {
    // times[0] is the last access and times[1] the last write, as utimensat takes them; UTIME_OMIT
    // in tv_nsec leaves one unchanged. Trailing slashes are dropped so a link is stamped itself.
    return AtPath(WithoutTrailingSlashes(path), [&times](int dir, const char* name) {
        return ::utimensat(dir, name, times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    });
}

// fstatat on a path of any length; `flags` as fstatat takes them.
int StatPath(const std::string& path, struct stat& st, int flags) {
    return AtPath(path, [&st, flags](int dir, const char* name) {
        return ::fstatat(dir, name, &st, flags) == 0 ? 0 : errno;
    });
}

// readlinkat into `text`, which grows while the text may not have fit.
int ReadLinkAt(int dir, const char* name, std::string& text) {
    // readlinkat neither terminates nor reports truncation, so a result that fills the buffer may
    // be cut short and the buffer doubles (256, 512, 1024, ...) until the text is shorter than it.
    text.resize(256);
    for (;;) {
        const ssize_t got = ::readlinkat(dir, name, text.data(), text.size());
        if (got < 0) {
            text.clear();
            return errno;
        }
        if (static_cast<size_t>(got) < text.size()) {
            text.resize(static_cast<size_t>(got));
            return 0;
        }
        text.resize(text.size() * 2);
    }
}

// A directory the program makes is writable for its owner only, whatever
// the umask: others must not put files into a backup tree or a log
// directory.
constexpr mode_t kNewDirectoryMode = 0755;
// A sub-directory below a target gets its final permissions from its
// source later; until then no one else may look into it either.
constexpr mode_t kNewPrivateDirectoryMode = 0700;

int MakeDirectoryLevel(const std::string& path) {
    // Creates one level only; an existing entry gives EEXIST, which CreatePath checks.
    return AtPath(path, [](int dir, const char* name) {
        return ::mkdirat(dir, name, kNewDirectoryMode) == 0 ? 0 : errno;
    });
}

}  // namespace

// ---- CDirectoryHandle -------------------------------------------------------

void CDirectoryHandle::Close() {
    if (dir_ != nullptr) {
        closedir(AsDir(dir_));
        // Null after closing, so a second Close does nothing.
        dir_ = nullptr;
    }
}

int CDirectoryHandle::Descriptor() const {
    // The descriptor belongs to the stream and must not be closed on its own.
    return dir_ != nullptr ? dirfd(AsDir(dir_)) : -1;
}

int CDirectoryHandle::Open(const std::string& path) {
    Close();
    // An empty path gives ENOENT instead of reaching AtPath.
    if (path.empty())
        return ENOENT;
    int fd = -1;
    const int error = AtPath(path, [&fd](int dir, const char* name) {
        // Without O_NOFOLLOW, a path ending in a link to a directory opens that directory.
        fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd >= 0 ? 0 : errno;
    });
    return error != 0 ? error : AdoptDescriptor(fd, dir_);
}

int CDirectoryHandle::OpenSub(std::string_view name, CDirectoryHandle& sub,
                              bool followSymlink) const {
    sub.Close();
    if (dir_ == nullptr)
        return EBADF;
    if (!IsSingleName(name))
        return EINVAL;
    const CEntryName subName(name);
    if (const int error = subName.Error(); error != 0)
        return error;
    // Without followSymlink, a link at `name` makes openat fail with ELOOP or ENOTDIR instead of
    // opening its target.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followSymlink ? 0 : O_NOFOLLOW);
    return AdoptDescriptor(openat(Descriptor(), subName.c_str(), flags), sub.dir_);
}

int CDirectoryHandle::OpenOrCreateSub(std::string_view name, CDirectoryHandle& sub) const {
    sub.Close();
    if (dir_ == nullptr)
        return EBADF;
    // Unlike OpenSub, "." and ".." are refused here.
    if (!IsSingleName(name) || IsDotOrDotDot(name))
        return EINVAL;
    const CEntryName subName(name);
    if (const int error = subName.Error(); error != 0)
        return error;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = Descriptor();
    const int opened = openat(fd, subName.c_str(), kFlags);
    if (opened >= 0)
        return AdoptDescriptor(opened, sub.dir_);
    const int error = errno;
    if (error == ENOENT) {
        // EEXIST means the directory appeared since the open failed; the open below then takes
        // whatever holds the name.
        if (mkdirat(fd, subName.c_str(), kNewPrivateDirectoryMode) != 0 && errno != EEXIST)
            return errno;
    } else if (error == ELOOP || error == ENOTDIR) {
        struct stat st {};
        if (fstatat(fd, subName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (!S_ISLNK(st.st_mode))
            return ENOTDIR;
        if (unlinkat(fd, subName.c_str(), 0) != 0 ||
            mkdirat(fd, subName.c_str(), kNewPrivateDirectoryMode) != 0)
            return errno;
    } else {
        return error;
    }
    // Whatever took the name since is not followed either.
    return AdoptDescriptor(openat(fd, subName.c_str(), kFlags), sub.dir_);
}

int CDirectoryHandle::OpenParent(CDirectoryHandle& parent) const {
    parent.Close();
    if (dir_ == nullptr)
        return EBADF;
    // ".." is resolved from this descriptor, so it names the parent of the directory as opened,
    // wherever it has since been moved.
    return AdoptDescriptor(openat(Descriptor(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                           parent.dir_);
}

// Stats each entry without following links. An entry gone between readdir and fstatat is skipped;
// any other stat error goes to the callback in statError, with only the type from d_type and
// attributes built as if owner-writable, so no read-only flag is set.
int CDirectoryHandle::List(const DirEntryCallback& onEntry) const {
    if (dir_ == nullptr)
        return EBADF;
    const int fd = Descriptor();
    // entry and st are reused for every item; a callback that keeps an entry must copy it.
    DirEntry entry;
    struct stat st {};
    return ReadEntries(AsDir(dir_), [&](const dirent& item, std::string_view name) {
        entry.name.assign(name);
        if (fstatat(fd, item.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.statError = 0;
            FillInfo(st, name, entry.info);
        } else {
            if (errno == ENOENT)
                return true;  // gone since the listing was read
            entry.statError = errno;
            entry.info = FileInfo{};
            entry.info.type = TypeOfDirent(item.d_type);
            entry.info.attributes = AttributesOf(entry.info.type, S_IWUSR, name);
        }
        return onEntry(entry);
    });
}

int CDirectoryHandle::ListNames(const std::function<bool(std::string_view name)>& onName) const {
    if (dir_ == nullptr)
        return EBADF;
    // No stat call is made for any entry.
    return ReadEntries(AsDir(dir_),
                       [&](const dirent&, std::string_view name) { return onName(name); });
}

int CDirectoryHandle::ListNamesAndTypes(
    const std::function<bool(std::string_view name, EntryType type)>& onEntry) const {
    if (dir_ == nullptr)
        return EBADF;
    const int fd = Descriptor();
    struct stat st {};
    return ReadEntries(AsDir(dir_), [&](const dirent& item, std::string_view name) {
        EntryType type = TypeOfDirent(item.d_type);
        // Only entries whose d_type is DT_UNKNOWN cost a stat; a stat error other than ENOENT
        // leaves the type kOther.
        if (item.d_type == DT_UNKNOWN) {
            if (fstatat(fd, item.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = TypeOfMode(st.st_mode);
            else if (errno == ENOENT)
                return true;  // gone since the listing was read
        }
        return onEntry(name, type);
    });
}

int CDirectoryHandle::QueryInfo(std::string_view name, FileInfo& info) const {
    if (dir_ == nullptr)
        return EBADF;
    // An empty name or "." describes the directory itself, passed to FillInfo without a name, so
    // it is never marked hidden.
    if (name.empty() || name == ".") {
        struct stat st {};
        if (fstat(Descriptor(), &st) != 0)
            return errno;
        FillInfo(st, {}, info);
        return 0;
    }
    if (!IsSingleName(name))
        return EINVAL;
    const CEntryName entryName(name);
    if (const int error = entryName.Error(); error != 0)
        return error;
    struct stat st {};
    if (fstatat(Descriptor(), entryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    FillInfo(st, name, info);
    return 0;
}

int CDirectoryHandle::SetReadOnly(std::string_view name, bool readOnly) const {
    FileInfo info;
    if (const int error = QueryInfo(name, info); error != 0)
        return error;
    if (info.type == EntryType::kSymlink)
        return ELOOP;
    // Read-only clears all three write bits, writable adds only the owner's: 0664 becomes 0444 and
    // then 0644, so the group's write bit is not restored.
    const std::uint32_t mode =
        readOnly ? (info.mode & ~std::uint32_t{0222}) : (info.mode | std::uint32_t{S_IWUSR});
    // Nothing to change: no system call is made.
    if (mode == info.mode)
        return 0;
    const CEntryName entryName(name);
    return fchmodat(Descriptor(), entryName.c_str(), static_cast<mode_t>(mode & 07777),
                    AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
}

int CDirectoryHandle::ReadLink(std::string_view name, std::string& text) const {
    text.clear();
    if (dir_ == nullptr)
        return EBADF;
    if (!IsSingleName(name))
        return EINVAL;
    const CEntryName entryName(name);
    if (const int error = entryName.Error(); error != 0)
        return error;
    return ReadLinkAt(Descriptor(), entryName.c_str(), text);
}

// ---- Path operations --------------------------------------------------------

int QueryFileInfo(const std::string& path, FileInfo& info) {
    // An empty path gives ENOENT rather than meaning the current directory.
    if (path.empty())
        return ENOENT;
    const std::string target = WithoutTrailingSlashes(path);
    struct stat st {};
    if (const int error = StatPath(target, st, AT_SYMLINK_NOFOLLOW); error != 0)
        return error;
    // The hidden attribute is judged on the last component after trailing slashes are dropped:
    // "dir/.git/" gives ".git".
    FillInfo(st, LastComponent(target), info);
    return 0;
}

int ReadSymlink(const std::string& path, std::string& text) {
    text.clear();
    if (path.empty())
        return ENOENT;
    return AtPath(WithoutTrailingSlashes(path),
                  [&text](int dir, const char* name) { return ReadLinkAt(dir, name, text); });
}

int SetLastWriteTime(const std::string& path, FileTime lastWrite) {
    const timespec times[2] = {{0, UTIME_OMIT}, ToTimespec(lastWrite)};
    return SetTimes(path, times);
}

int SetFileTimes(const std::string& path, FileTime lastAccess, FileTime lastWrite) {
    const timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
    return SetTimes(path, times);
}

int SetPermissions(const std::string& path, std::uint32_t mode) {
    const mode_t bits = static_cast<mode_t>(mode & 07777);
    return AtPath(WithoutTrailingSlashes(path), [bits](int dir, const char* name) {
        return fchmodat(dir, name, bits, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    });
}

int SetReadOnly(const std::string& path, bool readOnly) {
    FileInfo info;
    if (const int error = QueryFileInfo(path, info); error != 0)
        return error;
    // Same mode rule as CDirectoryHandle::SetReadOnly, but a symbolic link is not refused here.
    const std::uint32_t mode =
        readOnly ? (info.mode & ~std::uint32_t{0222}) : (info.mode | std::uint32_t{S_IWUSR});
    return mode == info.mode ? 0 : SetPermissions(path, mode);
}

int MakeDirectory(const std::string& path) {
    return MakeDirectoryLevel(path);
}

// Creates every missing directory along the path, from the first level down, each with
// kNewDirectoryMode.
int CreatePath(const std::string& path) {
    if (path.empty())
        return ENOENT;
    struct stat st {};
    // Most calls meet a complete path; one query settles them.
    if (StatPath(path, st, 0) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;

    // Leading slashes are skipped so no level is empty or the root alone; for "/a//b" the levels
    // tried are "/a" and then "/a//b".
    size_t pos = path.find_first_not_of('/');
    while (pos != std::string::npos && pos < path.size()) {
        const size_t end = path.find('/', pos);
        const std::string level = path.substr(0, end);
        // EEXIST is accepted only where the existing entry is, or links to, a directory; another
        // caller may have created it meanwhile.
        if (const int error = MakeDirectoryLevel(level); error != 0) {
            if (error != EEXIST)
                return error;
            if (const int statError = StatPath(level, st, 0); statError != 0)
                return statError;
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
        }
        // Trailing slashes end the loop: find_first_not_of then returns npos.
        pos = end == std::string::npos ? end : path.find_first_not_of('/', end);
    }
    return 0;
}

int RemoveEmptyDirectory(const std::string& path) {
    // AT_REMOVEDIR fails on a directory that still has entries.
    return AtPath(WithoutTrailingSlashes(path), [](int dir, const char* name) {
        return ::unlinkat(dir, name, AT_REMOVEDIR) == 0 ? 0 : errno;
    });
}

// A regular file without the owner's write bit gives EACCES and stays; a directory gives EISDIR.
// Links and other entries are unlinked whatever their mode.
int RemoveFile(const std::string& path) {
    return AtPath(WithoutTrailingSlashes(path), [](int dir, const char* name) {
        struct stat st {};
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
            return EACCES;
        return ::unlinkat(dir, name, 0) == 0 ? 0 : errno;
    });
}

int RenamePath(const std::string& from, const std::string& to) {
    // Trailing slashes are dropped on both sides so a link is renamed itself, not the directory it
    // points to.
    return AtPaths(WithoutTrailingSlashes(from), WithoutTrailingSlashes(to),
                   [](int fromDir, const char* fromName, int toDir, const char* toName) {
                       return ::renameat(fromDir, fromName, toDir, toName) == 0 ? 0 : errno;
                   });
}

// Tests whether `directory` takes new files by creating `name` exclusively and removing it again;
// an existing entry of that name gives EEXIST and is left alone.
int WriteProbe(const std::string& directory, const std::string& name) {
    if (!IsSingleName(name))
        return EINVAL;
    std::string path = directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return AtPath(path, [](int dir, const char* entry) {
        const int fd =
            ::openat(dir, entry, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
        return ::unlinkat(dir, entry, 0) == 0 ? 0 : errno;
    });
}

// ---- Extended attributes ----------------------------------------------------

namespace {

int ListUserStreams(const char* path, std::vector<StreamInfo>& streams) {
    streams.clear();
    std::string names;
    // A size query and then a read, repeated while the list grows in between; errors that
    // NoExtendedAttributes accepts count as an empty list.
    for (;;) {
        const ssize_t needed = llistxattr(path, nullptr, 0);
        if (needed < 0)
            return NoExtendedAttributes(errno) ? 0 : errno;
        // Sized before the zero check, so an empty list leaves names empty.
        names.resize(static_cast<size_t>(needed));
        if (needed == 0)
            return 0;
        const ssize_t got = llistxattr(path, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE)  // ERANGE: an attribute was added meanwhile
            return NoExtendedAttributes(errno) ? 0 : errno;
    }
    // AppendUserStreams gets the name list and a way to ask each value's size; lgetxattr with a
    // null buffer returns the size without reading the value.
    AppendUserStreams(names, streams, [path](const std::string& name) {
        return lgetxattr(path, name.c_str(), nullptr, 0);
    });
    return 0;
}

// The same size-then-read loop for one value; unlike listing, every error is returned.
int ReadUserStream(const char* path, const std::string& name, std::string& data) {
    data.clear();
    for (;;) {
        const ssize_t needed = lgetxattr(path, name.c_str(), nullptr, 0);
        if (needed < 0)
            return errno;
        data.resize(static_cast<size_t>(needed));
        if (needed == 0)
            return 0;
        const ssize_t got = lgetxattr(path, name.c_str(), data.data(), data.size());
        if (got >= 0) {
            data.resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE)  // ERANGE: the value grew meanwhile
            return errno;
    }
}

}  // namespace

int ListStreams(const std::string& path, std::vector<StreamInfo>& streams) {
    streams.clear();
    // The l-variants of the xattr calls act on a link itself, in step with the trailing slash
    // being dropped.
    return ThroughDescriptorPath(WithoutTrailingSlashes(path), [&streams](const char* target) {
        return ListUserStreams(target, streams);
    });
}

int ReadStream(const std::string& path, const std::string& name, std::string& data) {
    data.clear();
    // Only names IsUserStreamName accepts are read, written or removed; any other name gives
    // EINVAL before the path is touched.
    if (!IsUserStreamName(name))
        return EINVAL;
    return ThroughDescriptorPath(WithoutTrailingSlashes(path), [&](const char* target) {
        return ReadUserStream(target, name, data);
    });
}

int WriteStream(const std::string& path, const std::string& name, std::string_view data) {
    if (!IsUserStreamName(name))
        return EINVAL;
    return ThroughDescriptorPath(WithoutTrailingSlashes(path), [&](const char* target) {
        // Flags 0 create the attribute or replace its value, whichever applies.
        return lsetxattr(target, name.c_str(), data.data(), data.size(), 0) == 0 ? 0 : errno;
    });
}

int RemoveStream(const std::string& path, const std::string& name) {
    if (!IsUserStreamName(name))
        return EINVAL;
    return ThroughDescriptorPath(WithoutTrailingSlashes(path), [&name](const char* target) {
        return lremovexattr(target, name.c_str()) == 0 ? 0 : errno;
    });
}

}  // namespace vm
