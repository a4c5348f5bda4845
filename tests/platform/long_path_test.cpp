/*
 * Runs file operations on paths longer than PATH_MAX, which single system calls refuse, and
 * expects the same results and errno as on short paths. A parameterised test repeats one sequence
 * at depth 1 and at kDeepLevels levels of 200-byte names. LevelsFound confirms each created tree
 * by walking one openat per level, independently of the code under test. Further tests use
 * CLongPath directly: where a path counts as long, which directory descriptor and last name it
 * yields, and how doubled separators, links, dot entries and over-long names resolve. A last test
 * fills unique-file templates deep in a tree.
 */
#include "platform/posix/long_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Enough levels of 200-byte names to pass PATH_MAX by half.
constexpr int kDeepLevels = PATH_MAX * 3 / 2 / 201 + 1;
// Each level costs 201 bytes with its slash. Where PATH_MAX is 4096, 6144 / 201 is 30, plus 1
// gives 31 levels, or 6231 bytes.
const std::string kLevel(200, 'L');

// Each level adds kLevel and a slash, so the result ends in '/' and can be appended to a directory
// path or followed by a file name.
std::string DeepRelative(int levels) {
    std::string relative;
    for (int i = 0; i < levels; ++i)
        relative += kLevel + "/";
    return relative;
}

// The number of levels below `root` reached by walking `relative` with one
// openat per level: proof that a tree is really there, independent of the
// code under test.
int LevelsFound(const std::string& root, const std::string& relative) {
    // O_PATH opens a directory only to walk it, and each openat gets a single name, so no call
    // sees the full path.
    int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int found = 0;
    for (size_t pos = 0; fd >= 0 && pos < relative.size(); ++found) {
        const size_t slash = relative.find('/', pos);
        const std::string name = relative.substr(pos, slash - pos);
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        // found grows only after a level's openat succeeded; the first level that fails to open
        // ends the walk.
        pos = slash + 1;
        if (fd < 0)
            return found;
    }
    if (fd >= 0)
        ::close(fd);
    return found;
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    // The callback keeps each name and returns true for every entry; a nonzero result fails the
    // calling test.
    EXPECT_EQ(ListDirectory(dir,
                            [&names](const DirEntry& entry) {
                                names.insert(entry.name);
                                return true;
                            }),
              0);
    return names;
}

bool WriteText(const std::string& path, std::string_view text) {
    CFile file;
    // Every step must succeed, Close included.
    return file.OpenWrite(path) && file.Write(text) && file.Close();
}

std::string ReadText(const std::string& path) {
    CFile file;
    if (!file.OpenRead(path))
        return "<error " + std::to_string(file.LastError()) + ">";
    // A single read of up to 1024 bytes covers the short texts used here. A failed open yields
    // "<error N>" instead, so a mismatch shows the errno.
    std::string text(1024, '\0');
    const std::ptrdiff_t got = file.Read(text.data(), text.size());
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return text;
}

class LongPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vm_long_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    // rm walks trees through descriptors, so it also removes what a failed
    // test left deeper than PATH_MAX.
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf -- '" + dir_ + "'").c_str()), 0); }

    std::string dir_;  // ends in '/'
};

// --- The same operations on a shallow and on a deep directory -----------------

class PathDepthTest : public LongPathTest, public ::testing::WithParamInterface<int> {};

TEST_P(PathDepthTest, EveryPathOperationWorksAtAnyDepth) {
    const std::string relative = DeepRelative(GetParam());
    const std::string base = dir_ + relative;
    // CreatePath makes every missing level, and LevelsFound then confirms the depth without the
    // code under test.
    ASSERT_EQ(CreatePath(base), 0);
    ASSERT_EQ(LevelsFound(dir_, relative), GetParam());
    EXPECT_EQ(CreatePath(base), 0);  // already there
    // Only the deep base plus a name passes PATH_MAX, so IsLongPath is true just there.
    EXPECT_EQ(IsLongPath(base + "a.txt"), GetParam() == kDeepLevels);

    // Directories and plain files.
    ASSERT_EQ(MakeDirectory(base + "sub/"), 0);
    EXPECT_EQ(MakeDirectory(base + "sub/"), EEXIST);
    ASSERT_TRUE(WriteText(base + "a.txt", "first"));
    EXPECT_EQ(ReadText(base + "a.txt"), "first");
    CDirectoryHandle handle;
    EXPECT_EQ(handle.Open(base + "sub/"), 0);
    EXPECT_EQ(Names(base), (std::set<std::string>{"a.txt", "sub"}));

    // Replacing leaves no temporary file.
    CFile replace;
    ASSERT_TRUE(replace.OpenReplace(base + "a.txt"));
    ASSERT_TRUE(replace.Write("second"));
    ASSERT_TRUE(replace.Commit());
    EXPECT_EQ(ReadText(base + "a.txt"), "second");
    EXPECT_EQ(Names(base), (std::set<std::string>{"a.txt", "sub"}));

    // Details, times and permissions.
    FileInfo info;
    ASSERT_EQ(QueryFileInfo(base + "a.txt", info), 0);
    EXPECT_EQ(info.type, EntryType::kFile);
    // A size of 6 is the length of "second".
    EXPECT_EQ(info.size, 6);
    const FileTime access{1500000000, 0};
    // The nanoseconds must come back exactly, including for a directory named with a trailing
    // slash.
    const FileTime write{1600000000, 250000000};
    ASSERT_EQ(SetFileTimes(base + "a.txt", access, write), 0);
    ASSERT_EQ(SetLastWriteTime(base + "sub/", write), 0);
    ASSERT_EQ(QueryFileInfo(base + "a.txt", info), 0);
    EXPECT_EQ(info.lastWrite, write);
    EXPECT_EQ(info.lastAccess, access);
    ASSERT_EQ(QueryFileInfo(base + "sub/", info), 0);
    EXPECT_EQ(info.type, EntryType::kDirectory);
    EXPECT_EQ(info.lastWrite, write);
    ASSERT_EQ(SetPermissions(base + "a.txt", 0640), 0);
    ASSERT_EQ(QueryFileInfo(base + "a.txt", info), 0);
    EXPECT_EQ(info.mode, 0640u);

    // Copy, rename, probe.
    ASSERT_EQ(CopyFileWithProgress(base + "a.txt", base + "sub/b.txt", {}), 0);
    EXPECT_EQ(ReadText(base + "sub/b.txt"), "second");
    ASSERT_EQ(QueryFileInfo(base + "sub/b.txt", info), 0);
    // The copy carries over the source's write time.
    EXPECT_EQ(info.lastWrite, write);
    ASSERT_EQ(RenamePath(base + "sub/b.txt", base + "c.txt"), 0);
    // The rename moved b.txt out of sub, leaving it empty.
    EXPECT_EQ(Names(base + "sub/"), std::set<std::string>{});
    EXPECT_EQ(WriteProbe(base, "probe"), 0);

    // Folder streams, where the file system has them.
    const int streamWritten = WriteStream(base + "sub/", "user.vm.a", "value");
    // A file system that refuses streams with ENOTSUP or EOPNOTSUPP skips this block.
    if (streamWritten != ENOTSUP && streamWritten != EOPNOTSUPP) {
        EXPECT_EQ(streamWritten, 0);
        std::vector<StreamInfo> streams;
        ASSERT_EQ(ListStreams(base + "sub/", streams), 0);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].name, "user.vm.a");
        std::string data;
        EXPECT_EQ(ReadStream(base + "sub/", "user.vm.a", data), 0);
        EXPECT_EQ(data, "value");
        EXPECT_EQ(RemoveStream(base + "sub/", "user.vm.a"), 0);
        // Once removed, the stream reads as ENODATA.
        EXPECT_EQ(ReadStream(base + "sub/", "user.vm.a", data), ENODATA);
    }

    // A copy's leftover goes; the read-only rule holds.
    ASSERT_TRUE(WriteText(base + ".c.txt.vmtmp-Ab12Cd", "stale"));
    EXPECT_EQ(RemoveStaleTemporaryCopies(base), 0);
    EXPECT_EQ(Names(base), (std::set<std::string>{"a.txt", "c.txt", "sub"}));
    ASSERT_EQ(SetReadOnly(base + "c.txt", true), 0);
    // A read-only file refuses removal with EACCES; clearing the flag again lets the cleanup below
    // delete it.
    EXPECT_EQ(RemoveFile(base + "c.txt"), EACCES);
    ASSERT_EQ(SetReadOnly(base + "c.txt", false), 0);

    // Errors are those of a short path.
    EXPECT_EQ(QueryFileInfo(base + "missing/x.txt", info), ENOENT);
    EXPECT_EQ(QueryFileInfo(base + "a.txt/x.txt", info), ENOTDIR);
    EXPECT_EQ(CreatePath(base + "a.txt/x/"), ENOTDIR);
    EXPECT_EQ(RemoveEmptyDirectory(base), ENOTEMPTY);
    EXPECT_EQ(RemoveFile(base + "sub/"), EISDIR);

    // Cleanup from the bottom up removes the whole tree.
    EXPECT_EQ(RemoveFile(base + "a.txt"), 0);
    EXPECT_EQ(RemoveFile(base + "c.txt"), 0);
    EXPECT_EQ(RemoveEmptyDirectory(base + "sub/"), 0);
    // Levels go from the deepest up, since each must be empty before its parent can go.
    for (int level = GetParam(); level > 0; --level)
        ASSERT_EQ(RemoveEmptyDirectory(dir_ + DeepRelative(level)), 0) << "level " << level;
    EXPECT_TRUE(fs::is_empty(dir_));
}

INSTANTIATE_TEST_SUITE_P(Depths, PathDepthTest, ::testing::Values(1, kDeepLevels),
                         [](const auto& param) {
                             // The name function gives readable test names instead of bare
                             // parameter values.
                             return param.param == 1 ? std::string("Shallow")
                                                     : std::string("DeeperThanPathMax");
                         });

// --- How a long path is cut ----------------------------------------------------

TEST_F(LongPathTest, LongPathIsExactlyOneThatNoCallTakes) {
    // A path of PATH_MAX - 1 bytes plus its terminating null fits one call; one byte more does
    // not.
    EXPECT_FALSE(IsLongPath(std::string(PATH_MAX - 1, 'a')));
    EXPECT_TRUE(IsLongPath(std::string(PATH_MAX, 'a')));

    CLongPath bare;
    ASSERT_EQ(bare.Open("name.txt"), 0);
    // A bare name needs no directory descriptor, so the current directory is used; the root has no
    // last name and becomes ".".
    EXPECT_EQ(bare.Directory(), AT_FDCWD);
    EXPECT_STREQ(bare.Name(), "name.txt");
    CLongPath root;
    ASSERT_EQ(root.Open("/"), 0);
    EXPECT_STREQ(root.Name(), ".");
}

TEST_F(LongPathTest, PiecesResolveLikeOneCallWould) {
    const std::string relative = DeepRelative(kDeepLevels);
    ASSERT_EQ(CreatePath(dir_ + "real/" + relative), 0);
    ASSERT_TRUE(WriteText(dir_ + "real/" + relative + "f.txt", "deep"));
    ASSERT_EQ(::symlink("real", (dir_ + "link").c_str()), 0);

    // Doubled separators never make a piece start again at the root, and a
    // link on the way is followed wherever the pieces are cut.
    std::string doubled = dir_ + "real//";
    for (int i = 0; i < kDeepLevels; ++i)
        doubled += kLevel + "//";
    EXPECT_EQ(ReadText(doubled + "f.txt"), "deep");
    EXPECT_EQ(ReadText(dir_ + "link/" + relative + "f.txt"), "deep");
    // Going up with .. and down into the same level again, then through ., ends at the same file.
    const std::string dotted = dir_ + "real/" + relative + "../" + kLevel + "/./f.txt";
    EXPECT_EQ(ReadText(dotted), "deep");

    // A trailing separator names the level itself.
    CLongPath level;
    ASSERT_EQ(level.Open(dir_ + "real/" + relative), 0);
    EXPECT_EQ(level.Name(), kLevel);

    // A name longer than any file system takes fails as in one call.
    const std::string tooLong(NAME_MAX + 1, 'n');
    FileInfo info;
    // An over-long name fails with ENAMETOOLONG both deep in the tree and directly below dir_.
    EXPECT_EQ(QueryFileInfo(dir_ + "real/" + relative + tooLong + "/x", info), ENAMETOOLONG);
    EXPECT_EQ(QueryFileInfo(dir_ + tooLong, info), ENAMETOOLONG);
}

TEST_F(LongPathTest, UniqueFilesFillTheTemplateAtAnyDepth) {
    const std::string base = dir_ + DeepRelative(kDeepLevels);
    ASSERT_EQ(CreatePath(base), 0);
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        std::string path = base + "t.XXXXXX";
        // The trailing XXXXXX are replaced in place in path, and the file is created with mode
        // 0600.
        const int fd = CreateUniqueFile(path, O_CLOEXEC);
        ASSERT_GE(fd, 0) << strerror(errno);
        ::close(fd);
        EXPECT_FALSE(path.ends_with("XXXXXX"));
        FileInfo info;
        ASSERT_EQ(QueryFileInfo(path, info), 0);
        EXPECT_EQ(info.mode, 0600u);
        names.insert(path);
    }
    // Three calls give three different names, all present in the directory.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(Names(base).size(), 3u);
    std::string wrong = base + "t.XXXXX";
    // Five X are too few for a template, so creation returns -1 with EINVAL.
    EXPECT_EQ(CreateUniqueFile(wrong, 0), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace vm
