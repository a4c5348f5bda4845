/*
 * Holds an exclusive flock on a directory while the descriptor stays open and records its device
 * and inode as identity. TryLock first drops any earlier lock, and closing the descriptor frees
 * it.
 */
#include "platform/target_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error_codes.h"

namespace vm {

CTargetLock::~CTargetLock() {
    Release();
}

int CTargetLock::TryLock(const std::string& directory) {
    Release();
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        // A lock held elsewhere becomes err::kLockBusy; other errors pass through.
        return error == EWOULDBLOCK ? err::kLockBusy : error;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    fd_ = fd;
    identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
}

void CTargetLock::Release() {
    if (fd_ < 0)
        return;
    close(fd_);
    fd_ = -1;
    identity_ = {};
}

}  // namespace vm
