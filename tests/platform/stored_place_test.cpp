// Where a directory is stored on its file system, whichever mount leads to
// it: bind mounts of subdirectories cannot hide that two paths lead into
// one tree, and separate file systems never count as one.

#include "platform/posix/stored_place.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/directory_identity.h"
#include "support/scoped_bind_mount.h"
#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

TEST(FindMountRecordTest, ReadsTheFieldsAndDecodesEscapedCharacters) {
    const std::string mountInfo =
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "45 27 254:0 /tmp/a\\040b/sub /mnt/with\\040space\\134x rw - ext4 /dev/vda rw\n"
        "46 27 0:52 / /media/usb rw shared:1 master:2 - vfat /dev/sdb1 rw\n"
        "garbage line\n";
    const struct {
        std::uint64_t id;
        bool found;
        std::uint64_t device;
        const char* root;
        const char* mountPoint;
        const char* type;
    } cases[] = {
        {27, true, makedev(254, 0), "/", "/", "ext4"},
        {45, true, makedev(254, 0), "/tmp/a b/sub", "/mnt/with space\\x", "ext4"},
        {46, true, makedev(0, 52), "/", "/media/usb", "vfat"},
        {99, false, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<MountRecord> record = FindMountRecord(mountInfo, c.id);
        ASSERT_EQ(record.has_value(), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(record->device, c.device);
        EXPECT_EQ(record->root, c.root);
        EXPECT_EQ(record->mountPoint, c.mountPoint);
        EXPECT_EQ(record->type, c.type);
    }
}

TEST(PathBelowTest, ComparesWholeNamesOnOneDevice) {
    const struct {
        StoredPlace inner;
        StoredPlace outer;
        std::optional<std::string> expected;
    } cases[] = {
        {{1, "/data/src"}, {1, "/data/src"}, ""},
        {{1, "/data/src/sub/deep"}, {1, "/data/src"}, "sub/deep/"},
        {{1, "/data/src2"}, {1, "/data/src"}, std::nullopt},
        {{1, "/data"}, {1, "/data/src"}, std::nullopt},
        {{1, "/data/src"}, {2, "/data/src"}, std::nullopt},
        {{1, "/x"}, {1, "/"}, "x/"},
        {{1, "/"}, {1, "/"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner.path + " in " + c.outer.path);
        EXPECT_EQ(PathBelow(c.inner, c.outer), c.expected);
    }
}

// A tree with a subdirectory mounted at a second place, the whole tree at a
// third, a sibling tree and two RAM disks.
class StoredPathBelowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"src/sub/deep", "other", "sub-view", "src-view", "ram1/x", "ram2",
                                "sub view with space"}) {
            temp_.MakeDir(dir);
        }
    }

    std::string Dir(const char* name) const { return temp_.PathOf(name) + "/"; }

    TempDir temp_;
};

TEST_F(StoredPathBelowTest, BindMountsOfSubdirectoriesLeadIntoTheirTree) {
    ScopedBindMount subView(Dir("src/sub"), Dir("sub-view"));
    if (!subView.Mounted())
        GTEST_SKIP() << "bind mounts need root: " << std::strerror(subView.Error());
    ScopedBindMount srcView(Dir("src"), Dir("src-view"));
    ScopedBindMount spaced(Dir("src/sub"), Dir("sub view with space"));
    ASSERT_TRUE(srcView.Mounted() && spaced.Mounted());
    const struct {
        const char* inner;
        const char* outer;
        std::optional<std::string> expected;
    } cases[] = {
        // The mount of a subdirectory is found inside its tree, and what
        // lies below it too ...
        {"sub-view", "src", "sub/"},
        {"sub-view/deep", "src", "sub/deep/"},
        {"sub view with space/deep", "src", "sub/deep/"},
        // ... and the other way round: the tree lies around it.
        {"src/sub/deep", "sub-view", "deep/"},
        {"src/sub", "sub-view", ""},
        {"src", "sub-view", std::nullopt},
        // A mount of the whole tree is the tree itself.
        {"src/sub/deep", "src-view", "sub/deep/"},
        {"src-view/sub", "src", "sub/"},
        {"src-view", "src", ""},
        // Plain directories as they are.
        {"src/sub/deep", "src", "sub/deep/"},
        {"src", "src/sub", std::nullopt},
        {"other", "src", std::nullopt},
        {"src", "other", std::nullopt},
        {"sub-view", "other", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inner) + " in " + c.outer);
        EXPECT_EQ(StoredPathBelow(Dir(c.inner), Dir(c.outer)), c.expected);
        // The walk along the paths misses exactly the mounts of
        // subdirectories.
        if (c.expected && std::string(c.inner).starts_with("sub-view")) {
            EXPECT_FALSE(IsDirectoryAtOrBelow(Dir(c.inner), Dir(c.outer)));
        }
    }
}

TEST_F(StoredPathBelowTest, SeparateFileSystemsAreNeverOneTree) {
    ScopedTmpfs ram1(Dir("ram1"));
    if (!ram1.Mounted())
        GTEST_SKIP() << "tmpfs mounts need root: " << std::strerror(ram1.Error());
    ScopedTmpfs ram2(Dir("ram2"));
    ASSERT_TRUE(ram2.Mounted());
    temp_.MakeDir("ram1/x");
    const struct {
        const char* inner;
        const char* outer;
        std::optional<std::string> expected;
    } cases[] = {
        {"ram1", "ram2", std::nullopt},
        {"ram2", "ram1", std::nullopt},
        {"ram1/x", "ram2", std::nullopt},
        {"ram1/x", "ram1", "x/"},
        // The RAM disk lies in the test tree's path, not in its file system.
        {"ram1", "src", std::nullopt},
        {"src", "ram1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inner) + " in " + c.outer);
        EXPECT_EQ(StoredPathBelow(Dir(c.inner), Dir(c.outer)), c.expected);
    }
}

TEST_F(StoredPathBelowTest, MissingDirectoriesHaveNoPlace) {
    EXPECT_EQ(StoredPathBelow(Dir("missing"), Dir("src")), std::nullopt);
    EXPECT_EQ(StoredPathBelow(Dir("src"), Dir("missing")), std::nullopt);
}

}  // namespace
}  // namespace vm
