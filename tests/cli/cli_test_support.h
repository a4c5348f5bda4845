#pragma once

#ifndef _WIN32
#include <errno.h>
#include <sys/mount.h>
#endif

#include <map>
#include <string>

#include "cli_test_tree.h"

namespace vm::test {

// Every entry below `dir` (relative paths, directories ending in '/') with a
// file's bytes, for comparing a tree before and after a run or with its
// copy. With `times`, each value also carries the entry's last-write time to
// the nanosecond.
inline std::map<std::string, std::string> Contents(const std::string& dir, bool times = false) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : ListTree(dir)) {
        std::string& value = contents[name];
        if (name.back() != '/')
            value = ReadFile(dir + name);
        if (times) {
            const WriteTime written = WriteTimeOf(dir + name);
            value +=
                " @" + std::to_string(written.seconds) + "." + std::to_string(written.nanoseconds);
        }
    }
    return contents;
}

#ifndef _WIN32

// A size-limited tmpfs over a directory for the length of a test (needs
// root; Mounted() tells whether the machine allowed it).
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& dir, const char* size) : dir_(dir) {
        const std::string options = std::string("size=") + size;
        mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~SmallFileSystem() { Detach(); }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }
    bool Resize(const char* size) const {
        const std::string options = std::string("size=") + size;
        return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    // A lazy unmount, as `umount -l` does: the directory shows what lies
    // below the mount at once, while files still open keep working.
    bool Detach() {
        if (!mounted_)
            return false;
        mounted_ = false;
        return umount2(dir_.c_str(), MNT_DETACH) == 0;
    }

private:
    std::string dir_;
    bool mounted_ = false;
    int error_ = 0;
};

#endif

}  // namespace vm::test
