#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "support/native_path.h"

#ifdef _WIN32
#include "platform/temp_directory.h"
#endif

namespace vm {

// A fresh directory of one test under $TMPDIR (else /tmp), removed with
// everything in it when the object goes, even after a test took away
// permissions inside it.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "vm_test_") {
#ifdef _WIN32
        if (const int error = CreatePrivateTempDirectory(prefix, path_); error != 0)
            throw std::system_error(error, std::system_category(), "temporary directory");
#else
        const char* base = std::getenv("TMPDIR");
        std::string pattern = base != nullptr && *base != '\0' ? base : "/tmp";
        if (pattern.back() != '/')
            pattern += '/';
        pattern.append(prefix).append("XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern + '/';
#endif
    }
    ~TempDir() {
        MakeRemovable(test::Utf8Path(path_));
        std::error_code ignored;
        std::filesystem::remove_all(test::Utf8Path(path_), ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending in the separator ('/'; '\\' on Windows).
    const std::string& Path() const {
        return path_;
    }
    // A path below the directory; `name` separates with '/' on every system.
    std::string PathOf(std::string_view name) const {
        return path_ + test::NativePath(name);
    }

    // Creates a directory below this one, with any missing parents; returns
    // its path, ending in the separator.
    std::string MakeDir(std::string_view name) const {
        std::string path = PathOf(name);
        std::filesystem::create_directories(test::Utf8Path(path));
        return path.back() == test::kSeparator ? path : path + test::kSeparator;
    }

    // Writes a file below the directory, with any missing parent
    // directories; returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(test::Utf8Path(path).parent_path());
        std::ofstream(test::Utf8Path(path), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Writes a shell script that its owner may run; returns its path.
    std::string WriteScript(std::string_view name, std::string_view body) const {
        const std::string path = Write(name, "#!/bin/sh\n" + std::string(body) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // A file's bytes; empty when it cannot be read.
    static std::string Read(const std::string& path) {
        std::ifstream in(test::Utf8Path(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    // Gives the owner full access to `dir` and every directory below it, and
    // on Windows clears the read-only attribute of the files (symbolic links
    // are not followed), so that all of it can be removed.
    static void MakeRemovable(const std::filesystem::path& dir) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            std::error_code statusError;
            const fs::file_type type = it->symlink_status(statusError).type();
            if (type == fs::file_type::directory)
                MakeRemovable(it->path());
#ifdef _WIN32
            // A read-only file of Windows cannot be deleted.
            else if (type == fs::file_type::regular)
                fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add,
                                statusError);
#endif
        }
    }

    std::string path_;
};

}  // namespace vm
