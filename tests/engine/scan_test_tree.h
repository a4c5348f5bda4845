#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace vm::test {

// A real directory tree below a fresh temporary directory, removed with
// everything in it (locked sub-directories included) when the object goes.
// The tree is open to every user, so that a process without privileges can
// walk it too.
class ScanTestTree {
public:
    ScanTestTree() { chmod(dir_.Path().c_str(), 0755); }

    bool Ok() const { return std::filesystem::is_directory(dir_.Path()); }
    // Ends in '/'.
    const std::string& Root() const { return dir_.Path(); }

    // Creates a directory (and its parents); returns its path with '/'.
    std::string Dir(std::string_view relative) const { return dir_.MakeDir(relative); }
    // Writes a file (creating its directory); returns its path.
    std::string File(std::string_view relative, std::string_view content = "x") const {
        return dir_.Write(relative, content);
    }
    // Creates the symbolic link `relative` pointing at `target`.
    std::string Link(std::string_view relative, const std::string& target) const {
        const std::string path = dir_.PathOf(relative);
        std::filesystem::create_symlink(target, path);
        return path;
    }

private:
    TempDir dir_{"vm_scan_"};
};

}  // namespace vm::test
