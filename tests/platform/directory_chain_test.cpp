#include "platform/directory_chain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/error_codes.h"
#include "platform/file_copy.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

struct stat LinkInfo(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// The device and inode of an open directory.
std::pair<dev_t, ino_t> IdentityOf(const CDirectoryHandle& handle) {
    struct stat info {};
    ::fstat(handle.Descriptor(), &info);
    return {info.st_dev, info.st_ino};
}

std::pair<dev_t, ino_t> IdentityOf(const std::string& path) {
    const struct stat info = LinkInfo(path);
    return {info.st_dev, info.st_ino};
}

class DirectoryChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.MakeDir("root");
        outside_ = dir_.MakeDir("outside");
        ASSERT_EQ(chain_.Open(root_), 0);
    }

    TempDir dir_;
    std::string root_;
    std::string outside_;
    CDirectoryChain chain_;
};

TEST_F(DirectoryChainTest, CreatesMissingLevelsAndEntersExistingOnes) {
    ASSERT_EQ(chain_.Enter("a/b/c/", true), 0);
    EXPECT_EQ(IdentityOf(*chain_.Current()), IdentityOf(root_ + "a/b/c"));
    ASSERT_EQ(chain_.Enter("a/x", true), 0);
    EXPECT_EQ(IdentityOf(*chain_.Current()), IdentityOf(root_ + "a/x"));
    ASSERT_EQ(chain_.Enter("", false), 0);
    EXPECT_EQ(IdentityOf(*chain_.Current()), IdentityOf(root_));
    EXPECT_EQ(chain_.Enter("a/missing/", false), ENOENT);
    EXPECT_EQ(chain_.Current(), nullptr);
}

TEST_F(DirectoryChainTest, ReplacesALinkWhereALevelBelongsAndNeverFollowsIt) {
    ASSERT_EQ(::symlink(outside_.c_str(), (root_ + "a").c_str()), 0);
    ASSERT_EQ(::mkdir((outside_ + "b").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("../outside/b", (dir_.MakeDir("root/c") + "d").c_str()), 0);

    // Without leave to create, a link is refused.
    EXPECT_NE(chain_.Enter("a/b/", false), 0);
    EXPECT_TRUE(S_ISLNK(LinkInfo(root_ + "a").st_mode));

    for (const char* path : {"a/b/", "c/d/"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(chain_.Enter(path, true), 0);
        EXPECT_EQ(IdentityOf(*chain_.Current()), IdentityOf(root_ + path));
    }
    EXPECT_TRUE(S_ISDIR(LinkInfo(root_ + "a").st_mode));
    EXPECT_TRUE(S_ISDIR(LinkInfo(root_ + "c/d").st_mode));
    EXPECT_TRUE(S_ISDIR(LinkInfo(outside_ + "b").st_mode));
    EXPECT_TRUE(::rmdir((outside_ + "b").c_str()) == 0) << "something was made outside";
}

// The chain holds its directories open; once the root's path leads
// elsewhere (an unmounted file system, a moved tree) it must not go on.
TEST_F(DirectoryChainTest, StopsOnceTheRootPathLeadsElsewhere) {
    ASSERT_EQ(chain_.Enter("a/", true), 0);
    EXPECT_EQ(chain_.CheckRoot(), 0);
    ASSERT_EQ(::rename(root_.c_str(), dir_.PathOf("moved").c_str()), 0);
    EXPECT_EQ(chain_.CheckRoot(), ENOENT);
    ASSERT_EQ(::mkdir(root_.c_str(), 0777), 0);
    EXPECT_EQ(chain_.CheckRoot(), ENOENT);
    EXPECT_EQ(chain_.Enter("b/", true), ENOENT);
    EXPECT_FALSE(LinkInfo(dir_.PathOf("moved/b")).st_mode != 0);
}

// A root opened with the identity the caller checked is that directory or
// nothing: a link or another directory put at its path is refused, and the
// checked directory reached by another path is taken.
TEST_F(DirectoryChainTest, OpensTheRootOnlyWhereItIsTheCheckedDirectory) {
    DirectoryId checked;
    ASSERT_EQ(PathDirectoryIdentity(root_, checked), 0);
    const std::string moved = dir_.PathOf("moved");
    ASSERT_EQ(::rename(root_.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(outside_.c_str(), dir_.PathOf("root").c_str()), 0);

    CDirectoryChain chain;
    EXPECT_EQ(chain.Open(root_, checked), err::kDirectoryReplaced);
    EXPECT_FALSE(chain.IsOpen());
    EXPECT_EQ(chain.Open(root_), 0) << "without an identity the path decides";
    ASSERT_EQ(chain.Open(moved, checked), 0);
    ASSERT_EQ(chain.Enter("a/", true), 0);
    EXPECT_EQ(IdentityOf(*chain.Current()), IdentityOf(moved + "/a"));
    EXPECT_EQ(LinkInfo(outside_ + "a").st_mode, 0u) << "something was made outside";
}

TEST_F(DirectoryChainTest, RefusesWhatIsNoDirectoryLevel) {
    dir_.Write("root/file", "data");
    const struct {
        const char* path;
        int error;
    } cases[] = {
        {"file/", ENOTDIR},
        {"../outside/", EINVAL},
        {"a/./b", EINVAL},
        {"a//b", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(chain_.Enter(c.path, true), c.error);
    }
    EXPECT_EQ(TempDir::Read(root_ + "file"), "data");
}

// Deeper than the levels the chain keeps open, and longer than one path
// the system takes: going down and back up finds the right directories.
TEST_F(DirectoryChainTest, WalksATreeDeeperThanItsOpenLevels) {
    std::string path;
    for (int i = 0; i < 700; ++i)
        path += "level" + std::to_string(i % 10) + "/";
    ASSERT_EQ(chain_.Enter(path, true), 0);
    for (size_t end = path.size(); end > 0;) {
        end = path.rfind('/', end - 2) + 1;
        if (end == 0)
            break;
        ASSERT_EQ(chain_.Enter(std::string_view(path).substr(0, end), false), 0) << end;
        // A marker written through the chain lands in that directory.
        const int fd = ::openat(chain_.Current()->Descriptor(), "marker",
                                O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    CDirectoryHandle walk;
    ASSERT_EQ(walk.Open(root_), 0);
    for (int i = 0; i < 699; ++i) {
        CDirectoryHandle sub;
        ASSERT_EQ(walk.OpenSub("level" + std::to_string(i % 10), sub), 0) << i;
        walk = std::move(sub);
        FileInfo info;
        EXPECT_EQ(walk.QueryInfo("marker", info), 0) << i;
    }
}

TEST_F(DirectoryChainTest, CopiesWrittenThroughTheChainReplaceALinkNotItsFile) {
    const std::string source = dir_.Write("source.txt", "new");
    const std::string victim = dir_.Write("outside/victim.txt", "victim");
    ASSERT_EQ(chain_.Enter("sub/", true), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (root_ + "sub/copy.txt").c_str()), 0);

    CPendingCopy copy;
    ASSERT_EQ(WriteTemporaryCopyAt(source, chain_.Current(), "copy.txt", {}, {}, copy), 0);
    // The directory stays usable after the chain moved on.
    ASSERT_EQ(chain_.Enter("", false), 0);
    ASSERT_EQ(copy.Publish(), 0);
    EXPECT_TRUE(S_ISREG(LinkInfo(root_ + "sub/copy.txt").st_mode));
    EXPECT_EQ(TempDir::Read(root_ + "sub/copy.txt"), "new");
    EXPECT_EQ(TempDir::Read(victim), "victim");

    for (const char* name : {"a/b", "", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteTemporaryCopyAt(source, chain_.Current(), name, {}, {}, copy), EINVAL);
    }
}

}  // namespace
}  // namespace vm
