/*
 * Tests for the file-system layer in the vm namespace. They cover listing through ListDirectory
 * and CDirectoryHandle, queries and removals that act on a link itself, creating paths with modes
 * others cannot write, read-only handling and renames, write probes, measuring the time step of
 * several file systems, extended-attribute streams, and descriptor-relative walks deeper than
 * PATH_MAX. Each fixture test works in its own mkdtemp directory, and the Write and MakeDir
 * helpers return paths inside it. TearDown removes the tree through RemoveTreeAt, because some
 * tests leave directories that cannot be searched or paths too long for the usual path-based
 * calls.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "support/image_loop_mount.h"
#include "support/scoped_tmpfs.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Removes a tree through descriptors, so that trees deeper than PATH_MAX go
// too.
void RemoveTreeAt(int parentFd, const std::string& name) {
    // O_NOFOLLOW makes a symbolic link fail to open as a directory, so a link is unlinked as a
    // file in the else branch and its target is never entered. A name that is missing or not a
    // directory also falls through to that branch.
    const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // Restores search and write permission first, so a directory a test made unsearchable
        // (0400) can be listed and emptied.
        fchmod(fd, 0700);
        CDirectoryHandle handle;
        std::vector<DirEntry> entries;
        // The handle is opened through the /proc/self/fd path of the descriptor, so the path stays
        // short however deep the tree is.
        if (handle.Open("/proc/self/fd/" + std::to_string(fd)) == 0)
            handle.List(entries);
        for (const DirEntry& entry : entries) {
            if (entry.info.type == EntryType::kDirectory)
                RemoveTreeAt(fd, entry.name);
            else
                unlinkat(fd, entry.name.c_str(), 0);
        }
        close(fd);
        // The directory can be removed only after every entry below it is gone and its own
        // descriptor is closed.
        unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    } else {
        unlinkat(parentFd, name.c_str(), 0);
    }
}

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vm_fs_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    // Drops the trailing '/' so the last component is a plain name for openat and unlinkat.
    // AT_FDCWD has no effect on an absolute path.
    void TearDown() override { RemoveTreeAt(AT_FDCWD, dir_.substr(0, dir_.size() - 1)); }

    std::string Write(const std::string& name, std::string_view bytes) {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
        return path;
    }
    // Returns the path with a trailing '/', matching the form dir_ uses.
    std::string MakeDir(const std::string& name) {
        const std::string path = dir_ + name;
        EXPECT_EQ(MakeDirectory(path), 0);
        return path + "/";
    }

    std::string dir_;  // ends in '/'
};

TEST_F(FileSystemTest, ListingReportsEveryEntryWithoutFollowingLinks) {
    Write("a.txt", "hello");
    Write(".hidden", "x");
    chmod(Write("ro.txt", "").c_str(), 0444);
    MakeDir("sub");
    MakeDir(".hdir");
    ASSERT_EQ(symlink("sub", (dir_ + "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir_ + "dangling").c_str()), 0);
    // The time set here has to come back unchanged from the listing.
    const FileTime when{1234567890, 500000000};
    ASSERT_EQ(SetLastWriteTime(dir_ + "a.txt", when), 0);

    std::map<std::string, DirEntry> byName;
    ASSERT_EQ(ListDirectory(dir_,
                            [&](const DirEntry& entry) {
                                byName[entry.name] = entry;
                                return true;
                            }),
              0);

    const struct {
        const char* name;
        EntryType type;
        std::uint32_t attributes;
        std::int64_t size;
    } expected[] = {
        {"a.txt", EntryType::kFile, 0, 5},
        {".hidden", EntryType::kFile, attr::kHidden, 1},
        {"ro.txt", EntryType::kFile, attr::kReadOnly, 0},
        {"sub", EntryType::kDirectory, attr::kDirectory, 0},
        {".hdir", EntryType::kDirectory, attr::kDirectory | attr::kHidden, 0},
        // A link's size is that of its text.
        {"link", EntryType::kSymlink, attr::kReparsePoint, 3},
        {"dangling", EntryType::kSymlink, attr::kReparsePoint, 7},
    };
    // The attributes follow the entry itself. A leading dot gives kHidden; mode 0444 with no write
    // bits gives kReadOnly; a link gives kReparsePoint whatever it points to, with a size equal to
    // its text: 3 for "sub", 7 for "missing".
    ASSERT_EQ(byName.size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const DirEntry& entry = byName[e.name];
        EXPECT_EQ(entry.statError, 0);
        EXPECT_EQ(entry.info.type, e.type);
        EXPECT_EQ(entry.info.attributes, e.attributes);
        EXPECT_EQ(entry.info.size, e.size);
    }
    EXPECT_EQ(byName["a.txt"].info.lastWrite, when);
    EXPECT_EQ(byName["ro.txt"].info.mode, 0444u);

    int seen = 0;
    EXPECT_EQ(ListDirectory(dir_, [&](const DirEntry&) { return ++seen < 2; }), 0);
    EXPECT_EQ(seen, 2);
}

TEST_F(FileSystemTest, ListingNamesAndTypesFollowsNoLink) {
    Write("a.txt", "hello");
    MakeDir("sub");
    ASSERT_EQ(symlink("sub", (dir_ + "link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0600), 0);
    CDirectoryHandle handle;
    ASSERT_EQ(handle.Open(dir_), 0);

    std::map<std::string, EntryType> types;
    // The fifo is reported as kOther, and "link" as kSymlink even though it points to a directory.
    ASSERT_EQ(handle.ListNamesAndTypes([&](std::string_view name, EntryType type) {
        types[std::string(name)] = type;
        return true;
    }),
              0);
    EXPECT_EQ(types, (std::map<std::string, EntryType>{{"a.txt", EntryType::kFile},
                                                       {"fifo", EntryType::kOther},
                                                       {"link", EntryType::kSymlink},
                                                       {"sub", EntryType::kDirectory}}));
    int seen = 0;
    EXPECT_EQ(handle.ListNamesAndTypes([&](std::string_view, EntryType) { return ++seen < 2; }), 0);
    EXPECT_EQ(seen, 2);
    // A default-constructed handle is not open, so listing fails with EBADF.
    EXPECT_EQ(
        CDirectoryHandle().ListNamesAndTypes([](std::string_view, EntryType) { return true; }),
        EBADF);
}

TEST_F(FileSystemTest, QueriesTreatTheLinkItselfEvenWithTrailingSlash) {
    MakeDir("sub");
    ASSERT_EQ(symlink("sub", (dir_ + "link").c_str()), 0);
    FileInfo info;
    // Even with a trailing '/', which would normally make the system resolve the link, the query
    // describes the link itself.
    ASSERT_EQ(QueryFileInfo(dir_ + "link/", info), 0);
    EXPECT_EQ(info.type, EntryType::kSymlink);
    EXPECT_EQ(info.attributes, attr::kReparsePoint);

    ASSERT_EQ(QueryFileInfo(dir_ + "sub/", info), 0);
    EXPECT_EQ(info.attributes, attr::kDirectory);
    ASSERT_EQ(QueryFileInfo("/", info), 0);
    // "/" has no name starting with a dot, so it is not hidden.
    EXPECT_EQ(info.attributes & attr::kHidden, 0u);

    EXPECT_EQ(QueryFileInfo(dir_ + "none", info), ENOENT);
    std::vector<DirEntry> entries;
    EXPECT_EQ(ListDirectory(dir_ + "none/", entries), ENOENT);
    EXPECT_EQ(ListDirectory(Write("file", "x"), entries), ENOTDIR);

    // The link must not pass its new permissions on to the directory.
    EXPECT_NE(SetPermissions(dir_ + "link/", 0500), 0);
    ASSERT_EQ(QueryFileInfo(dir_ + "sub", info), 0);
    EXPECT_NE(info.mode, 0500u);
}

TEST_F(FileSystemTest, UnsearchableDirectoryStillListsNames) {
    // Root bypasses the missing search permission, so the EACCES expected below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may search any directory";
    const std::string sub = MakeDir("sub");
    Write("sub/.f", "x");
    // With read but no search permission, the names can still be read but each entry's stat fails.
    // kHidden still comes from the name alone.
    chmod(sub.c_str(), 0400);
    std::vector<DirEntry> entries;
    ASSERT_EQ(ListDirectory(sub, entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].statError, EACCES);
    EXPECT_EQ(entries[0].info.attributes, attr::kHidden);
}

TEST_F(FileSystemTest, CreatePathMakesMissingLevelsAndStopsAtAFile) {
    EXPECT_EQ(CreatePath(dir_ + "a/b/c/"), 0);
    EXPECT_TRUE(fs::is_directory(dir_ + "a/b/c"));
    // CreatePath accepts a path that already exists and collapses the doubled '/'. MakeDirectory,
    // checked at the end, reports EEXIST for an existing directory instead.
    EXPECT_EQ(CreatePath(dir_ + "a/b/c/"), 0);  // existing counts as success
    EXPECT_EQ(CreatePath(dir_ + "a//b2"), 0);
    EXPECT_TRUE(fs::is_directory(dir_ + "a/b2"));
    EXPECT_EQ(CreatePath("/"), 0);

    Write("a/file", "x");
    // A regular file anywhere on the path stops creation with ENOTDIR, whether it sits in the
    // middle of the path or at its end.
    EXPECT_EQ(CreatePath(dir_ + "a/file/d/"), ENOTDIR);
    EXPECT_EQ(CreatePath(dir_ + "a/file/"), ENOTDIR);
    EXPECT_EQ(MakeDirectory(dir_ + "a"), EEXIST);
}

// Even under a umask that lets everyone write, no directory the program
// creates is open to others: a new sub-directory of a target is private
// until it gets its source's permissions, other new directories can be read
// but not written by others.
TEST_F(FileSystemTest, NewDirectoriesAreNeverWritableForOthers) {
    // umask 0 removes the process mask, so any restriction left in the modes below must come from
    // the code under test.
    const mode_t oldMask = ::umask(0);
    EXPECT_EQ(CreatePath(dir_ + "made/by/path/"), 0);
    CDirectoryHandle parent;
    ASSERT_EQ(parent.Open(dir_), 0);
    CDirectoryHandle sub;
    EXPECT_EQ(parent.OpenOrCreateSub("sub", sub), 0);
    ASSERT_EQ(symlink("elsewhere", (dir_ + "link").c_str()), 0);
    // "link" is a dangling symbolic link. The check below expects a real directory with mode 0700
    // at that name.
    EXPECT_EQ(parent.OpenOrCreateSub("link", sub), 0);
    ::umask(oldMask);
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"made", 0755}, {"made/by/path", 0755}, {"sub", 0700}, {"link", 0700}};
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(lstat((dir_ + c.name).c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    }
}

TEST_F(FileSystemTest, RemovingRenamingAndReadOnly) {
    const std::string ro = Write("ro.txt", "x");
    // SetReadOnly clears every write bit, 0222 included.
    ASSERT_EQ(SetReadOnly(ro, true), 0);
    FileInfo info;
    ASSERT_EQ(QueryFileInfo(ro, info), 0);
    EXPECT_EQ(info.mode & 0222, 0u);
    // RemoveFile refuses a read-only file with EACCES even though the directory itself is
    // writable.
    EXPECT_EQ(RemoveFile(ro), EACCES);  // needs read-only cleared first
    ASSERT_EQ(SetReadOnly(ro, false), 0);
    EXPECT_EQ(RemoveFile(ro), 0);
    EXPECT_FALSE(fs::exists(ro));

    const std::string sub = MakeDir("sub");
    Write("sub/f", "x");
    ASSERT_EQ(symlink("sub", (dir_ + "link").c_str()), 0);
    // RemoveFile does not remove directories (EISDIR), and RemoveEmptyDirectory refuses one that
    // still has an entry (ENOTEMPTY).
    EXPECT_EQ(RemoveFile(sub), EISDIR);
    EXPECT_EQ(RemoveEmptyDirectory(sub), ENOTEMPTY);
    EXPECT_EQ(RemoveFile(dir_ + "link/"), 0);  // the link goes, not the directory
    EXPECT_TRUE(fs::exists(dir_ + "sub/f"));

    Write("new", "new");
    // The rename replaces the existing sub/f; reading the first word back shows the new bytes.
    EXPECT_EQ(RenamePath(dir_ + "new", dir_ + "sub/f"), 0);
    std::ifstream in(dir_ + "sub/f");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "new");
    EXPECT_EQ(RemoveFile(dir_ + "sub/f"), 0);
    EXPECT_EQ(RemoveEmptyDirectory(sub), 0);
    EXPECT_EQ(RemoveFile(dir_ + "gone"), ENOENT);
}

TEST_F(FileSystemTest, WriteProbeLeavesNothingBehind) {
    const std::string name = "{3F2504E0-4F89-41D3-9A0C-0305E82C3301}";
    // The probe leaves the directory empty. A missing directory gives ENOENT, and a name that
    // would leave the directory gives EINVAL.
    EXPECT_EQ(WriteProbe(dir_, name), 0);
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(WriteProbe(dir_ + "missing/", name), ENOENT);
    EXPECT_EQ(WriteProbe(dir_, "../escape"), EINVAL);
}

// The step a file system keeps last-write times in, on a file of its own
// that is gone again afterwards.
TEST_F(FileSystemTest, MeasuresTheTimeStepOfTheFileSystem) {
    // Steps are in nanoseconds. tmpfs keeps nanoseconds; ext4 with 128-byte inodes keeps only
    // whole seconds; FAT keeps two-second steps.
    const struct {
        const char* what;
        const char* makeFileSystem;  // nullptr: a tmpfs
        std::int64_t step;
    } cases[] = {
        {"tmpfs", nullptr, 1},
        {"ext4 with small inodes", "mkfs.ext4 -q -I 128", 1'000'000'000},
        {"FAT", "mkfs.vfat", 2'000'000'000},
    };
    std::int64_t step = 0;
    // The step of the test's own directory depends on the machine, so only a positive value and an
    // empty directory afterwards are required.
    ASSERT_EQ(MeasureTimeStep(dir_, ".probe", step), 0);
    EXPECT_GE(step, 1);
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(MeasureTimeStep(dir_ + "missing/", ".probe", step), ENOENT);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mountPoint = dir_ + "mnt";
        std::string why;
        ImageLoopMount image;
        std::optional<ScopedTmpfs> tmpfs;
        // An empty `why` means the mount worked. Any other text is printed as a skip for that case
        // only, and the loop goes on to the next file system.
        if (c.makeFileSystem != nullptr) {
            why = image.Mount(dir_ + "image", mountPoint, c.makeFileSystem);
        } else {
            fs::create_directory(mountPoint);
            tmpfs.emplace(mountPoint);
            if (!tmpfs->Mounted())
                why = "mounting a tmpfs needs root";
        }
        if (!why.empty()) {
            std::cout << "[  SKIPPED ] " << c.what << ": " << why << "\n";
            continue;
        }
        step = 0;
        EXPECT_EQ(MeasureTimeStep(mountPoint, ".probe", step), 0);
        EXPECT_EQ(step, c.step);
        std::error_code error;
        // The error_code overload reports failure instead of throwing if the mount point cannot be
        // examined.
        EXPECT_FALSE(fs::exists(mountPoint + "/.probe", error));
    }
}

TEST_F(FileSystemTest, FolderStreamsRoundTrip) {
    const std::string sub = MakeDir("sub");
    const int written = WriteStream(sub, "user.vm.a", "hello");
    // Some temporary file systems have no user extended attributes, so the test is skipped there.
    if (written == ENOTSUP || written == EOPNOTSUPP)
        GTEST_SKIP() << "the temporary file system has no user extended attributes";
    ASSERT_EQ(written, 0);
    ASSERT_EQ(WriteStream(sub, "user.vm.empty", ""), 0);
    // Writing an existing stream replaces its value, so "user.vm.a" ends with the 12 bytes of
    // "longer value". The empty stream is still listed, with size 0.
    ASSERT_EQ(WriteStream(sub, "user.vm.a", "longer value"), 0);  // replaces

    std::vector<StreamInfo> streams;
    ASSERT_EQ(ListStreams(sub, streams), 0);
    std::map<std::string, std::uint64_t> sizes;
    for (const StreamInfo& s : streams)
        sizes[s.name] = s.size;
    EXPECT_EQ(sizes,
              (std::map<std::string, std::uint64_t>{{"user.vm.a", 12}, {"user.vm.empty", 0}}));

    std::string data;
    ASSERT_EQ(ReadStream(sub, "user.vm.a", data), 0);
    EXPECT_EQ(data, "longer value");
    EXPECT_EQ(RemoveStream(sub, "user.vm.a"), 0);
    // After removal, reading the stream gives ENODATA. A name in the "trusted." namespace is
    // refused with EINVAL, while "user.vm." names are accepted.
    EXPECT_EQ(ReadStream(sub, "user.vm.a", data), ENODATA);
    EXPECT_EQ(WriteStream(sub, "trusted.x", "x"), EINVAL);
    EXPECT_EQ(ListStreams(dir_ + "missing/", streams), ENOENT);
}

TEST_F(FileSystemTest, DescriptorsWalkTreesDeeperThanAnyPath) {
    const std::string level(200, 'd');
    // With a PATH_MAX of 4096, this is 20 + 5 = 25 levels of 201 bytes each ("d" × 200 plus '/'),
    // about 5,025 bytes, longer than any path the system accepts.
    const int depth = PATH_MAX / static_cast<int>(level.size()) + 5;
    CDirectoryHandle current;
    ASSERT_EQ(current.Open(dir_), 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(current.Descriptor(), level.c_str(), 0700), 0);
        CDirectoryHandle sub;
        ASSERT_EQ(current.OpenSub(level, sub), 0) << "level " << i;
        // Every step opens the next level relative to the current one, so no call ever needs the
        // full path.
        current = std::move(sub);
    }
    const int fd = openat(current.Descriptor(), "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);

    std::vector<DirEntry> entries;
    ASSERT_EQ(current.List(entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "deep.txt");
    EXPECT_EQ(entries[0].info.size, 3);
    ASSERT_EQ(current.List(entries), 0);  // a second listing starts over
    EXPECT_EQ(entries.size(), 1u);
    FileInfo info;
    // "." queried through the handle reports the deep directory itself as a directory.
    ASSERT_EQ(current.QueryInfo(".", info), 0);
    EXPECT_EQ(info.attributes, attr::kDirectory);

    CDirectoryHandle none;
    // OpenSub takes a single name: a file gives ENOTDIR, a name containing '/' gives EINVAL, and
    // after a failure the handle stays closed.
    EXPECT_EQ(current.OpenSub("deep.txt", none), ENOTDIR);
    EXPECT_EQ(current.OpenSub("a/b", none), EINVAL);
    EXPECT_FALSE(none.IsOpen());
}

TEST_F(FileSystemTest, OpenSubFollowsLinksOnlyWhenAsked) {
    MakeDir("sub");
    ASSERT_EQ(symlink("sub", (dir_ + "link").c_str()), 0);
    CDirectoryHandle top;
    ASSERT_EQ(top.Open(dir_), 0);
    CDirectoryHandle sub;
    // By default OpenSub refuses a symbolic link and leaves the handle closed. Passing true as the
    // third argument follows the link.
    EXPECT_NE(top.OpenSub("link", sub), 0);
    EXPECT_FALSE(sub.IsOpen());
    EXPECT_EQ(top.OpenSub("link", sub, true), 0);
    EXPECT_TRUE(sub.IsOpen());
}

}  // namespace
}  // namespace vm
