#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <string>
#include <utility>

namespace vm {

// A small tmpfs (a RAM disk drive) mounted for one test; unmounted at the end
// unless the test did it. Mounting needs root: tests skip without it.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(std::string mountPoint) : mountPoint_(std::move(mountPoint)) {
        mounted_ = ::mount("vm_test_tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=1m") == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~ScopedTmpfs() { Unmount(); }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }
    bool Unmount() {
        if (mounted_ && ::umount(mountPoint_.c_str()) == 0)
            mounted_ = false;
        return !mounted_;
    }

private:
    std::string mountPoint_;
    bool mounted_ = false;
    int error_ = 0;
};

}  // namespace vm
