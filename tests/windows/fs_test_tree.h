#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/temp_directory.h"

namespace vm::test {

// A fresh directory below the user's temporary directory for one test of
// the Windows file-system layer, removed with everything in it (also what
// lies beyond MAX_PATH or is read-only) when the object goes.
class FsTestTree {
public:
    FsTestTree() { CreatePrivateTempDirectory("vm fs ", root_); }
    ~FsTestTree() { RemoveTree(root_); }
    FsTestTree(const FsTestTree&) = delete;
    FsTestTree& operator=(const FsTestTree&) = delete;

    bool Ok() const { return !root_.empty(); }
    // The directory, ending in a backslash.
    const std::string& Root() const { return root_; }

    // Writes a file (with its missing directories) below the root, or at
    // an absolute path; returns its path.
    std::string Write(const std::string& relative, std::string_view bytes) const {
        const std::string path = Absolute(relative);
        CreatePath(path.substr(0, path.rfind('\\') + 1));
        CFile file;
        if (!file.OpenWrite(path) || !file.Write(bytes) || !file.Close())
            return {};
        return path;
    }

    static std::string Read(const std::string& path) {
        CFile file;
        std::string bytes(1 << 20, '\0');
        if (!file.OpenRead(path))
            return "<unreadable>";
        const std::ptrdiff_t got = file.Read(bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return bytes;
    }

    std::string Absolute(const std::string& relative) const {
        return relative.size() > 1 && relative[1] == ':' ? relative : root_ + relative;
    }

    // Removes a tree of any depth, read-only entries too.
    static void RemoveTree(const std::string& path) {
        FileInfo info;
        if (path.empty() || QueryFileInfo(path, info) != 0)
            return;
        SetReadOnly(path, false);
        if (info.type != EntryType::kDirectory) {
            RemoveFile(path);
            return;
        }
        std::string dir = path;
        if (dir.back() != '\\')
            dir += '\\';
        std::vector<DirEntry> entries;
        ListDirectory(dir, entries);
        for (const DirEntry& entry : entries)
            RemoveTree(dir + entry.name);
        RemoveEmptyDirectory(dir);
    }

private:
    std::string root_;
};

// A directory name of `length` characters.
inline std::string LongName(char letter, size_t length) {
    return std::string(length, letter);
}

}  // namespace vm::test
