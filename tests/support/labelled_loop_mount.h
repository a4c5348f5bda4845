#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vm {

// A small ext4 image with a label, loop-mounted below a test's directory for
// one test and unmounted at its end. Needs root and mkfs.ext4: Mount returns
// why it could not mount (the test then skips), or an empty text.
class LabelledLoopMount {
public:
    LabelledLoopMount() = default;
    ~LabelledLoopMount() {
        if (mounted_)
            std::system(("umount " + mountPoint_).c_str());
    }
    LabelledLoopMount(const LabelledLoopMount&) = delete;
    LabelledLoopMount& operator=(const LabelledLoopMount&) = delete;

    // `directory` ends in '/'; the label is `labelPrefix` and this process's id.
    std::string Mount(const std::string& directory, const std::string& labelPrefix) {
        if (geteuid() != 0)
            return "mounting a loop device needs root";
        const std::string image = directory + "image";
        mountPoint_ = directory + "mnt";
        label_ = labelPrefix + std::to_string(getpid());
        std::filesystem::create_directory(mountPoint_);
        const std::string make = "truncate -s 8M " + image + " && mkfs.ext4 -q -L " + label_ + " " +
                                 image + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return "mkfs.ext4 is not available";
        const std::string mount = "mount -o loop " + image + " " + mountPoint_ + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            return "loop mounts are not allowed here";
        mounted_ = true;
        return {};
    }

    // Without a trailing '/'.
    const std::string& MountPoint() const { return mountPoint_; }
    const std::string& Label() const { return label_; }

private:
    std::string mountPoint_;
    std::string label_;
    bool mounted_ = false;
};

}  // namespace vm
