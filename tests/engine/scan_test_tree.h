#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vm::test {

// A real directory tree below a fresh temporary directory, removed with
// everything in it (locked sub-directories included) when the object goes.
// The tree is open to every user, so that a process without privileges can
// walk it too.
class ScanTestTree {
public:
    ScanTestTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vm_scan_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            chmod(pattern.c_str(), 0755);
            root_ = pattern + "/";
        }
    }
    ~ScanTestTree() {
        if (root_.empty())
            return;
        OpenUp(root_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScanTestTree(const ScanTestTree&) = delete;
    ScanTestTree& operator=(const ScanTestTree&) = delete;

    bool Ok() const { return !root_.empty(); }
    // Ends in '/'.
    const std::string& Root() const { return root_; }

    // Creates a directory (and its parents); returns its path with '/'.
    std::string Dir(std::string_view relative) const {
        const std::string path = root_ + std::string(relative);
        std::filesystem::create_directories(path);
        return path.back() == '/' ? path : path + "/";
    }
    // Writes a file (creating its directory); returns its path.
    std::string File(std::string_view relative, std::string_view content = "x") const {
        const std::string path = root_ + std::string(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Creates the symbolic link `relative` pointing at `target`.
    std::string Link(std::string_view relative, const std::string& target) const {
        const std::string path = root_ + std::string(relative);
        std::filesystem::create_symlink(target, path);
        return path;
    }

private:
    // Gives every directory back its permissions, so the tree can be removed.
    static void OpenUp(const std::filesystem::path& dir) {
        chmod(dir.c_str(), 0755);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.is_directory(ec) && !entry.is_symlink(ec))
                OpenUp(entry.path());
        }
    }

    std::string root_;
};

}  // namespace vm::test
