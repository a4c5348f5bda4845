#pragma once

#include <errno.h>
#include <unistd.h>

#include <utility>

namespace vm {

// Closes a descriptor. After EINTR the descriptor is gone on Linux; retrying
// could close a descriptor another thread has just opened, so EINTR counts
// as closed. Returns 0 or the system error code.
inline int CloseDescriptor(int fd) {
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// Writes a descriptor's data to the disk, again after an interruption.
// Returns 0 or the system error code.
inline int SyncDescriptor(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Owns an open descriptor (or -1) and closes it when it goes. Move-only.
class CUniqueDescriptor {
public:
    CUniqueDescriptor() = default;
    explicit CUniqueDescriptor(int fd) : fd_(fd) {}
    ~CUniqueDescriptor() { Reset(); }
    CUniqueDescriptor(CUniqueDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    CUniqueDescriptor& operator=(CUniqueDescriptor&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    CUniqueDescriptor(const CUniqueDescriptor&) = delete;
    CUniqueDescriptor& operator=(const CUniqueDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes the descriptor held and takes `fd`.
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            CloseDescriptor(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace vm
