#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <string>
#include <utility>

namespace vm {

// A directory bind-mounted at a second place for one test, unmounted at the
// end. Declare it after the temporary directory that holds both, so that it
// is gone before that directory is removed (which would otherwise delete
// through it). Mounting needs root: tests skip without it.
class ScopedBindMount {
public:
    ScopedBindMount(const std::string& directory, std::string mountPoint)
        : mountPoint_(std::move(mountPoint)) {
        mounted_ = ::mount(directory.c_str(), mountPoint_.c_str(), nullptr, MS_BIND, nullptr) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~ScopedBindMount() {
        if (mounted_)
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    ScopedBindMount(const ScopedBindMount&) = delete;
    ScopedBindMount& operator=(const ScopedBindMount&) = delete;

    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }

private:
    std::string mountPoint_;
    bool mounted_ = false;
    int error_ = 0;
};

}  // namespace vm
