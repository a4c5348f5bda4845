#include "platform/file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/error_codes.h"
#include "platform/file_system.h"
#include "platform/posix/entry_name.h"
#include "platform/posix/long_path.h"
#include "platform/posix/unique_descriptor.h"

namespace vm {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
constexpr std::string_view kTempSuffix = ".XXXXXX";

// The directory part of a path including its last '/', empty for a bare name.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat or lstat (with AT_SYMLINK_NOFOLLOW) on a path of any length.
int StatPath(const std::string& path, struct stat& info, int flags) {
    return AtPath(path, [&info, flags](int dir, const char* name) {
        return ::fstatat(dir, name, &info, flags) == 0 ? 0 : errno;
    });
}

// Follows symbolic links at the end of `path` until a name that is no link,
// existing or not; a dangling link thus leads to the file it would create.
int ResolveLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (StatPath(current, info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = std::move(current);
            return 0;
        }
        char buffer[PATH_MAX];
        ssize_t length = -1;
        const int error = AtPath(current, [&](int dir, const char* name) {
            length = ::readlinkat(dir, name, buffer, sizeof buffer);
            return length >= 0 ? 0 : errno;
        });
        if (error != 0)
            return error;
        if (static_cast<size_t>(length) == sizeof buffer)
            return ENAMETOOLONG;
        std::string link(buffer, static_cast<size_t>(length));
        current = link.starts_with('/') ? std::move(link) : DirectoryOf(current) + link;
    }
    return ELOOP;
}

// The umask can be read from /proc without changing it; umask() can only read
// it by setting it, and a file another thread creates in that moment would
// get the wrong permissions. The fallback accepts that small risk.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A hidden name beside the target: ".<name>.XXXXXX", the name shortened so
// that the whole still fits the longest name the file system takes.
std::string TempTemplate(const std::string& target) {
    constexpr size_t kMaxName = NAME_MAX - 1 - kTempSuffix.size();
    return DirectoryOf(target) + "." + NameOf(target).substr(0, kMaxName) +
           std::string(kTempSuffix);
}

// Makes a rename durable. Not every file system can sync a directory, and
// the rename has happened either way, so failures are ignored.
void SyncDirectory(const std::string& directory) {
    AtPath(directory.empty() ? std::string(".") : directory, [](int dir, const char* name) {
        const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::fsync(fd);
        ::close(fd);
        return 0;
    });
}

// Gives the temporary file the owner and permission bits of the file it
// replaces, or those of a new file. Done only when the content is complete:
// a write clears set-user-id and set-group-id bits, and until now nobody else
// could read the unfinished file (mkstemp creates it with 0600).
int TakeOverAttributes(int fd, const std::string& target) {
    struct stat info {};
    if (StatPath(target, info, 0) != 0)
        return ::fchmod(fd, 0666 & ~ProcessUmask()) == 0 ? 0 : errno;
    // The owner first: changing it clears set-id bits that fchmod then
    // restores. Only root, or a member of the group, may change them, so a
    // failure is no reason to give up.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(fd, info.st_uid, info.st_gid);
    }
    return ::fchmod(fd, info.st_mode & 07777) == 0 ? 0 : errno;
}

// openat, again after an interruption; the descriptor, or -1 with errno.
int OpenAt(int dir, const char* name, int flags) {
    int fd = -1;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Up to `size` bytes from the start of the open file `fd` when it is a
// regular file; closes it.
std::string ReadRegularStart(int fd, size_t size) {
    if (fd < 0)
        return {};
    const CUniqueDescriptor owned(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    std::string start(size, '\0');
    const ssize_t got = ::read(fd, start.data(), start.size());
    start.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return start;
}

}  // namespace

bool CFile::Open(const std::string& path, int flags) {
    Restart();
    int fd = -1;
    const int error = AtPath(path, [&fd, flags](int dir, const char* name) {
        fd = OpenAt(dir, name, flags);
        return fd >= 0 ? 0 : errno;
    });
    if (error != 0)
        return Fail(error);
    fd_ = fd;
    return true;
}

bool CFile::OpenRead(const std::string& path) {
    return Open(path, O_RDONLY);
}

bool CFile::OpenReadRegular(const std::string& path, std::int64_t maxSize) {
    // Without O_NONBLOCK opening a FIFO waits for a writer; reading a regular
    // file ignores the flag.
    if (!Open(path, O_RDONLY | O_NONBLOCK))
        return false;
    // The descriptor, not the path, is checked: the name may have been
    // replaced in between.
    struct stat info {};
    int error = 0;
    if (::fstat(fd_, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = err::kIsDirectory;
    else if (!S_ISREG(info.st_mode))
        error = err::kNotRegularFile;
    else if (info.st_size > maxSize)
        error = err::kFileTooLarge;
    if (error != 0) {
        Abort();
        return Fail(error);
    }
    return true;
}

bool CFile::OpenWrite(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_TRUNC);
}

bool CFile::OpenCreateNew(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_EXCL);
}

bool CFile::OpenCreateNewAt(const CDirectoryHandle& directory, std::string_view name) {
    Restart();
    if (!directory.IsOpen())
        return Fail(EBADF);
    const std::string entry = EntryName(name);
    if (entry.empty())
        return Fail(EINVAL);
    // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so.
    const int fd =
        OpenAt(directory.Descriptor(), entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0)
        return Fail(errno);
    fd_ = fd;
    return true;
}

bool CFile::OpenReplace(const std::string& path) {
    Restart();

    std::string target;
    if (const int rc = ResolveLinks(path, target); rc != 0)
        return Fail(rc);
    struct stat info {};
    const int statError = StatPath(target, info, 0);
    const bool exists = statError == 0;
    if (!exists && statError != ENOENT)
        return Fail(statError);
    if (exists && S_ISDIR(info.st_mode))
        return Fail(EISDIR);
    // Only the directory needs to be writable for a rename; a file its owner
    // made read-only must stay as protected as with a plain write.
    if (exists) {
        const int error = AtPath(target, [](int dir, const char* name) {
            return ::faccessat(dir, name, W_OK, AT_EACCESS) == 0 ? 0 : errno;
        });
        if (error != 0)
            return Fail(error);
    }

    std::string temp = TempTemplate(target);
    const int fd = CreateUniqueFile(temp, O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    fd_ = fd;
    tempPath_ = std::move(temp);
    targetPath_ = std::move(target);
    return true;
}

std::ptrdiff_t CFile::Read(char* buffer, size_t size) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastError_ = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool CFile::Write(std::string_view bytes) {
    if (fd_ < 0)
        return Fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            writeFailed_ = true;
            return Fail(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool CFile::Seek(std::int64_t position) {
    if (fd_ < 0)
        return Fail(EBADF);
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
        return Fail(errno);
    return true;
}

std::int64_t CFile::Position() const {
    if (fd_ < 0)
        return -1;
    return ::lseek(fd_, 0, SEEK_CUR);
}

std::int64_t CFile::Length() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return -1;
    return info.st_size;
}

int CFile::ReplaceTarget() {
    int rc = TakeOverAttributes(fd_, targetPath_);
    if (rc == 0)
        rc = SyncDescriptor(fd_);
    if (rc == 0)
        rc = CloseFile();
    if (rc == 0) {
        rc = AtPaths(tempPath_, targetPath_,
                     [](int fromDir, const char* fromName, int toDir, const char* toName) {
                         return ::renameat(fromDir, fromName, toDir, toName) == 0 ? 0 : errno;
                     });
    }
    if (rc == 0)
        SyncDirectory(DirectoryOf(targetPath_));
    return rc;
}

int CFile::CloseFile() {
    return CloseDescriptor(std::exchange(fd_, -1));
}

void CFile::RemoveTemporary() const {
    UnlinkPath(tempPath_);
}

std::string ReadFileStart(const std::string& path, size_t size) {
    return ReadRegularStart(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC),
                            size);
}

std::string ReadFileStartAt(const CDirectoryHandle& directory, std::string_view name, size_t size) {
    const std::string entry = EntryName(name);
    if (!directory.IsOpen() || entry.empty())
        return {};
    return ReadRegularStart(
        OpenAt(directory.Descriptor(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK), size);
}

}  // namespace vm
