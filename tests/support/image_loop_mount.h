#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vm {

// A small file-system image made by a mkfs command and loop-mounted on a
// directory for one test; unmounted at its end unless the test did it.
// Needs root and the mkfs program: Mount returns why it could not mount
// (the test then skips), or an empty text.
class ImageLoopMount {
public:
    ImageLoopMount() = default;
    ~ImageLoopMount() { Unmount(); }
    ImageLoopMount(const ImageLoopMount&) = delete;
    ImageLoopMount& operator=(const ImageLoopMount&) = delete;

    // `makeFileSystem` is the mkfs command without the image ("mkfs.vfat",
    // "mkfs.ext4 -q -L DISK"); the image file is `image`, 8 MiB.
    std::string Mount(const std::string& image, const std::string& mountPoint,
                      const std::string& makeFileSystem) {
        if (geteuid() != 0)
            return "mounting a loop device needs root";
        mountPoint_ = mountPoint;
        std::filesystem::create_directories(mountPoint_);
        const std::string make = "truncate -s 8M '" + image + "' && " + makeFileSystem + " '" +
                                 image + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return "cannot make the file system: " + makeFileSystem;
        const std::string mount =
            "mount -o loop '" + image + "' '" + mountPoint_ + "' >/dev/null 2>&1";
        if (std::system(mount.c_str()) != 0)
            return "this machine cannot loop-mount the file system of: " + makeFileSystem;
        mounted_ = true;
        return {};
    }

    bool Unmount() {
        if (mounted_ && ::umount(mountPoint_.c_str()) == 0)
            mounted_ = false;
        return !mounted_;
    }

private:
    std::string mountPoint_;
    bool mounted_ = false;
};

}  // namespace vm
