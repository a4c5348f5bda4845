/*
 * Flushes files and directories to disk, and gives a file a second name by hard link or, where the
 * file system refuses links, by a copy that is flushed before it counts as done. Each helper opens
 * what it needs into a CUniqueDescriptor and returns 0 or an errno code.
 */
#include "platform/file_durability.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/unique_descriptor.h"

namespace vm {

namespace {

int FlushOpened(const std::string& path, int flags) {
    const CUniqueDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno;
    return SyncDescriptor(fd.Get());
}

// Copies until read returns 0, through a 64 KiB stack buffer; EINTR retries either call, and a
// short write is resumed at the first byte not yet written.
int CopyData(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return errno;
            done += put;
        }
    }
}

int CopyFlushed(const std::string& from, const std::string& to) {
    const CUniqueDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0)
        return errno;
    // O_EXCL makes an existing `to` fail with EEXIST, so it is neither overwritten nor removed by
    // the cleanup below.
    const CUniqueDescriptor target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (target.Get() < 0)
        return errno;
    int error = CopyData(source.Get(), target.Get());
    if (error == 0 && ::fsync(target.Get()) != 0)
        error = errno;
    // Only a copy this call created and then failed to fill or flush is removed.
    if (error != 0)
        ::unlink(to.c_str());
    return error;
}

}  // namespace

int LinkOrCopyFile(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0)
        return 0;
    // FAT and many network file systems know no hard links.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        return errno;
    return CopyFlushed(from, to);
}

int FlushFile(const std::string& path) {
    return FlushOpened(path, O_RDONLY);
}

int FlushDirectory(const std::string& path) {
    return FlushOpened(path.empty() ? std::string(".") : path, O_RDONLY | O_DIRECTORY);
}

// lstat compares symbolic links themselves, not their targets.
bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return ::lstat(first.c_str(), &a) == 0 && ::lstat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vm
