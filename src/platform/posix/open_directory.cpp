/*
 * Carries out stream, time, permission and removal operations on an open CDirectoryHandle through
 * its descriptor, each returning 0 or an errno value. Streams are extended attributes: names must
 * pass IsUserStreamName, and reads go through ReadGrowing, which asks for the size and then reads.
 * Entry names go through EntryName, and an empty result is EINVAL. RemoveFileAt refuses a regular
 * file without the owner's write bit, so SetReadOnlyAt has to clear the read-only state first.
 */
#include "platform/open_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/entry_name.h"
#include "platform/posix/user_streams.h"

namespace vm {

namespace {

timespec ToTimespec(FileTime time) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(time.seconds);
    ts.tv_nsec = time.nanoseconds;
    return ts;
}

// Reads a value of unknown size with `get(buffer, size)` (a size of 0 asks
// for the size), growing the buffer while the value grows meanwhile.
template <class Get>
int ReadGrowing(std::string& data, Get get) {
    data.clear();
    for (;;) {
        const ssize_t needed = get(nullptr, 0);
        if (needed < 0)
            return errno;
        data.resize(static_cast<size_t>(needed));
        // An empty value needs no second call and comes back as an empty string.
        if (needed == 0)
            return 0;
        const ssize_t got = get(data.data(), data.size());
        if (got >= 0) {
            // The value may also shrink in between, so got can be below needed and the data is
            // trimmed to it.
            data.resize(static_cast<size_t>(got));
            return 0;
        }
        // ERANGE means the value grew past the size just asked for; the loop asks again, e.g. size
        // 10, then a 14-byte value, then size 14.
        if (errno != ERANGE)
            return errno;
    }
}

}  // namespace

int ListStreams(const CDirectoryHandle& directory, std::vector<StreamInfo>& streams) {
    streams.clear();
    if (!directory.IsOpen())
        return EBADF;
    const int fd = directory.Descriptor();
    std::string names;
    if (const int error = ReadGrowing(
            names, [fd](char* buffer, size_t size) { return flistxattr(fd, buffer, size); });
        error != 0) {
        // A file system without extended attributes has no streams: an empty list, not an error.
        return NoExtendedAttributes(error) ? 0 : error;
    }
    // Each name's size comes from a zero-length fgetxattr; which names count as streams is
    // AppendUserStreams' rule.
    AppendUserStreams(names, streams, [fd](const std::string& name) {
        return fgetxattr(fd, name.c_str(), nullptr, 0);
    });
    return 0;
}

int ReadStream(const CDirectoryHandle& directory, const std::string& name, std::string& data) {
    data.clear();
    if (!IsUserStreamName(name))
        return EINVAL;
    if (!directory.IsOpen())
        return EBADF;
    const int fd = directory.Descriptor();
    return ReadGrowing(data, [fd, &name](char* buffer, size_t size) {
        return fgetxattr(fd, name.c_str(), buffer, size);
    });
}

int WriteStream(const CDirectoryHandle& directory, const std::string& name, std::string_view data) {
    if (!IsUserStreamName(name))
        return EINVAL;
    if (!directory.IsOpen())
        return EBADF;
    return fsetxattr(directory.Descriptor(), name.c_str(), data.data(), data.size(), 0) == 0
               ? 0
               : errno;
}

int RemoveStream(const CDirectoryHandle& directory, const std::string& name) {
    if (!IsUserStreamName(name))
        return EINVAL;
    if (!directory.IsOpen())
        return EBADF;
    return fremovexattr(directory.Descriptor(), name.c_str()) == 0 ? 0 : errno;
}

int SetFileTimes(const CDirectoryHandle& directory, FileTime lastAccess, FileTime lastWrite) {
    if (!directory.IsOpen())
        return EBADF;
    const timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
    // times[0] is the access time and times[1] the modification time, the order futimens takes.
    return futimens(directory.Descriptor(), times) == 0 ? 0 : errno;
}

int SetPermissions(const CDirectoryHandle& directory, std::uint32_t mode) {
    if (!directory.IsOpen())
        return EBADF;
    // Only the permission, set-id and sticky bits (07777) pass; any file type bits in mode are
    // dropped.
    return fchmod(directory.Descriptor(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int RemoveFileAt(const CDirectoryHandle& directory, std::string_view name) {
    if (!directory.IsOpen())
        return EBADF;
    const std::string entry = EntryName(name);
    if (entry.empty())
        return EINVAL;
    const int fd = directory.Descriptor();
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW examines a link itself, so a link to a directory or to a read-only file
    // is removed like any other entry.
    if (fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // A read-only file needs the caller's say-so (SetReadOnlyAt first).
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return EACCES;
    return unlinkat(fd, entry.c_str(), 0) == 0 ? 0 : errno;
}

int RemoveEmptyDirectoryAt(const CDirectoryHandle& directory, std::string_view name) {
    if (!directory.IsOpen())
        return EBADF;
    const std::string entry = EntryName(name);
    if (entry.empty())
        return EINVAL;
    // AT_REMOVEDIR fails on a directory that still has entries, and that error is returned as is.
    return unlinkat(directory.Descriptor(), entry.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int SetReadOnlyAt(const CDirectoryHandle& directory, std::string_view name, bool readOnly) {
    FileInfo info;
    if (const int error = directory.QueryInfo(name, info); error != 0)
        return error;
    if (info.type == EntryType::kSymlink)
        return EOPNOTSUPP;  // never the file a link points to
    // Read-only clears every write bit (0222) while writable sets only the owner's (S_IWUSR): 0644
    // becomes 0444, and 0444 becomes 0644.
    const std::uint32_t mode =
        readOnly ? (info.mode & ~std::uint32_t{0222}) : (info.mode | std::uint32_t{S_IWUSR});
    // Already in the wanted state: no system call is made.
    if (mode == info.mode)
        return 0;
    const std::string entry = EntryName(name);
    return fchmodat(directory.Descriptor(), entry.c_str(), static_cast<mode_t>(mode),
                    AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
}

}  // namespace vm
