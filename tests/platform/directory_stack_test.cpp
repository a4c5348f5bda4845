#include "platform/directory_stack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Identity IdentityOf(const CDirectoryHandle& handle) {
    Identity identity;
    EXPECT_EQ(DirectoryIdentity(handle, identity.device, identity.inode), 0);
    return identity;
}

CDirectoryStack StackAt(const std::string& path, std::size_t openLevels) {
    CDirectoryStack stack(openLevels);
    CDirectoryHandle first;
    EXPECT_EQ(first.Open(path), 0);
    stack.Reset(std::move(first));
    return stack;
}

// Down a chain of levels and back up with fewer open levels than the chain
// is deep: every level reached on the way up is the directory of its name.
TEST(DirectoryStackTest, ClimbsBackThroughLevelsWhoseHandlesWereGivenUp) {
    TempDir dir;
    std::vector<std::string> paths{dir.Path()};
    for (int i = 0; i < 12; ++i)
        paths.push_back(paths.back() + "l" + std::to_string(i) + "/");
    std::filesystem::create_directories(paths.back());

    for (const std::size_t openLevels : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
        CDirectoryStack stack = StackAt(paths[0], openLevels);
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(stack.Push("l" + std::to_string(i)), 0);
        EXPECT_EQ(stack.Depth(), 13u);
        EXPECT_EQ(IdentityOf(stack.Top()), IdentityOf(paths[12]));
        for (int i = 11; i >= 0; --i) {
            ASSERT_EQ(stack.Pop(), 0) << openLevels;
            ASSERT_TRUE(stack.Top().IsOpen());
            EXPECT_EQ(IdentityOf(stack.Top()), IdentityOf(paths[i])) << i << " " << openLevels;
        }
    }
}

TEST(DirectoryStackTest, NeverFollowsALinkAndKeepsTheChainOnFailure) {
    TempDir dir;
    dir.MakeDir("real/sub");
    std::filesystem::create_directory_symlink(dir.PathOf("real"), dir.PathOf("link"));
    CDirectoryStack stack = StackAt(dir.Path(), 4);
    EXPECT_NE(stack.Push("link"), 0);
    EXPECT_NE(stack.Push("missing"), 0);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Push("real"), 0);
    EXPECT_EQ(IdentityOf(stack.Top()), IdentityOf(dir.PathOf("real")));
}

// A level moved elsewhere while its handle was given up: ".." of the level
// below leads to its new parent, so the level is found by its name again.
TEST(DirectoryStackTest, ReopensAMovedLevelByItsName) {
    TempDir dir;
    dir.MakeDir("a/b/c/d");
    dir.MakeDir("elsewhere");
    CDirectoryStack stack = StackAt(dir.Path(), 1);
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_EQ(stack.Push(name), 0);
    // c (with d) now lies in elsewhere/, and a new c takes its place.
    std::filesystem::rename(dir.PathOf("a/b/c"), dir.PathOf("elsewhere/c"));
    dir.MakeDir("a/b/c");

    ASSERT_EQ(stack.Pop(), 0);  // to c: ".." of d is the moved c itself
    EXPECT_EQ(IdentityOf(stack.Top()), IdentityOf(dir.PathOf("elsewhere/c")));
    ASSERT_EQ(stack.Pop(), 0);  // to b: ".." of the moved c is elsewhere/
    EXPECT_EQ(IdentityOf(stack.Top()), IdentityOf(dir.PathOf("a/b")));
    ASSERT_EQ(stack.Pop(), 0);
    EXPECT_EQ(IdentityOf(stack.Top()), IdentityOf(dir.PathOf("a")));
}

// However deep the chain, the stack holds about as many descriptors as it
// keeps levels open.
TEST(DirectoryStackTest, HoldsABoundedNumberOfDescriptors) {
    TempDir dir;
    std::string path = dir.Path();
    for (int i = 0; i < 200; ++i)
        path += "n/";
    std::filesystem::create_directories(path);
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = openDescriptors();
    CDirectoryStack stack = StackAt(dir.Path(), 8);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(stack.Push("n"), 0);
    EXPECT_LE(openDescriptors() - before, 8 + 1);
    while (stack.Depth() > 1)
        ASSERT_EQ(stack.Pop(), 0);
    EXPECT_LE(openDescriptors() - before, 8 + 1);
    stack.Clear();
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace vm
