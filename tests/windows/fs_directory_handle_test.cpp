// Entries of an open directory are changed through the directory's handle:
// when the directory is moved away while it is open and another directory
// takes its place, a deletion still reaches the entry of the opened
// directory and never the one now lying at its old path.

#include <gtest/gtest.h>

#include "fs_test_tree.h"
#include "platform/error_codes.h"
#include "platform/file.h"
#include "platform/open_directory.h"

namespace vm {
namespace {

// A Wine ntdll exports wine_get_version, and the Windows one does not.
bool RunsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class DirectoryHandleTest : public ::testing::Test {
protected:
    // The order matters. The handle is opened on "dir" before "dir" is renamed to "moved", and
    // only then is a new "dir" with its own victim.txt and sub planted. From here on, `dir_`
    // reaches "moved" while the path "dir" names the planted copies.
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        tree_.Write("dir\\victim.txt", "opened directory");
        ASSERT_EQ(MakeDirectory(tree_.Root() + "dir\\sub\\"), 0);
        ASSERT_EQ(dir_.Open(tree_.Root() + "dir\\"), 0);
        // Moved away while open; a planted directory takes the old path.
        ASSERT_EQ(RenamePath(tree_.Root() + "dir", tree_.Root() + "moved"), 0);
        tree_.Write("dir\\victim.txt", "planted");
        ASSERT_EQ(MakeDirectory(tree_.Root() + "dir\\sub\\"), 0);
    }
    // Any query error counts as "missing", so it also covers errors other than not-found.
    bool Exists(const std::string& relative) const {
        FileInfo info;
        return QueryFileInfo(tree_.Root() + relative, info) == 0;
    }

    test::FsTestTree tree_;
    CDirectoryHandle dir_;
};

TEST_F(DirectoryHandleTest, DeletesTheEntryOfTheOpenedDirectoryNotOfItsOldPath) {
    // Both deletions go only through the handle, so the planted entries under "dir" must survive.
    ASSERT_EQ(RemoveFileAt(dir_, "victim.txt"), 0);
    ASSERT_EQ(RemoveEmptyDirectoryAt(dir_, "sub"), 0);
    EXPECT_EQ(test::FsTestTree::Read(tree_.Root() + "dir\\victim.txt"), "planted");
    EXPECT_TRUE(Exists("dir\\sub"));
    if (RunsUnderWine() && Exists("moved\\victim.txt"))
        GTEST_SKIP() << "Wine deletes an entry by the path its directory had when it was opened "
                        "and leaves the moved one in place";
    EXPECT_FALSE(Exists("moved\\victim.txt"));
    EXPECT_FALSE(Exists("moved\\sub"));
}

TEST_F(DirectoryHandleTest, OpensTheSubdirectoryOfTheOpenedDirectory) {
    tree_.Write("moved\\sub\\inner.txt", "inside the opened directory");
    CDirectoryHandle sub;
    // "sub" is opened relative to the handle, so `sub` is moved\sub. Removing inner.txt there must
    // leave the planted dir\sub alone.
    ASSERT_EQ(dir_.OpenSub("sub", sub), 0);
    ASSERT_EQ(RemoveFileAt(sub, "inner.txt"), 0);
    EXPECT_TRUE(Exists("dir\\sub"));
    CDirectoryHandle created;
    ASSERT_EQ(dir_.OpenOrCreateSub("sub", created), 0);
    // victim.txt is a file, so opening it as a subdirectory is refused with kNotDirectory.
    EXPECT_EQ(dir_.OpenSub("victim.txt", sub), err::kNotDirectory);
}

TEST_F(DirectoryHandleTest, SetsTheReadOnlyAttributeOfTheOpenedDirectorysEntry) {
    // The attribute must land on moved\victim.txt only. The planted file keeps its attributes.
    ASSERT_EQ(SetReadOnlyAt(dir_, "victim.txt", true), 0);
    FileInfo moved, planted;
    ASSERT_EQ(QueryFileInfo(tree_.Root() + "moved\\victim.txt", moved), 0);
    ASSERT_EQ(QueryFileInfo(tree_.Root() + "dir\\victim.txt", planted), 0);
    EXPECT_NE(moved.attributes & FILE_ATTRIBUTE_READONLY, 0U);
    EXPECT_EQ(planted.attributes & FILE_ATTRIBUTE_READONLY, 0U);
    // A read-only file is deleted only after its attribute is cleared.
    EXPECT_EQ(RemoveFileAt(dir_, "victim.txt"), err::kAccessDenied);
    ASSERT_EQ(SetReadOnlyAt(dir_, "victim.txt", false), 0);
    EXPECT_EQ(RemoveFileAt(dir_, "victim.txt"), 0);
}

TEST_F(DirectoryHandleTest, RefusesWhatIsNoSingleNameOrTheWrongKind) {
    // A name with a separator, or "..", is refused as kInvalidArgument before anything is touched.
    // The checks at the end prove nothing was removed.
    EXPECT_EQ(RemoveFileAt(dir_, "..\\dir\\victim.txt"), err::kInvalidArgument);
    EXPECT_EQ(RemoveFileAt(dir_, ".."), err::kInvalidArgument);
    EXPECT_EQ(RemoveFileAt(dir_, "sub"), err::kIsDirectory);
    EXPECT_NE(RemoveEmptyDirectoryAt(dir_, "victim.txt"), 0);
    EXPECT_NE(RemoveFileAt(dir_, "missing.txt"), 0);
    EXPECT_EQ(test::FsTestTree::Read(tree_.Root() + "dir\\victim.txt"), "planted");
    EXPECT_TRUE(Exists("moved\\victim.txt"));
    EXPECT_TRUE(Exists("moved\\sub"));
}

TEST_F(DirectoryHandleTest, CreatesAndReadsFilesOfTheOpenedDirectory) {
    // Reading a directory, or a name that is not a single entry, gives an empty string.
    EXPECT_EQ(ReadFileStartAt(dir_, "sub", 6), "");
    EXPECT_EQ(ReadFileStartAt(dir_, "..\\dir\\victim.txt", 6), "");
    CFile taken;
    // Creating over an existing entry fails, and LastError reports kFileExists.
    EXPECT_FALSE(taken.OpenCreateNewAt(dir_, "victim.txt"));
    EXPECT_EQ(taken.LastError(), err::kFileExists);
    CFile created;
    ASSERT_TRUE(created.OpenCreateNewAt(dir_, "new.log"));
    ASSERT_TRUE(created.Write("new log"));
    ASSERT_TRUE(created.Close());
    if (RunsUnderWine() && !Exists("moved\\new.log"))
        GTEST_SKIP() << "Wine reaches an entry by the path its directory had when it was opened";
    EXPECT_FALSE(Exists("dir\\new.log"));
    EXPECT_EQ(test::FsTestTree::Read(tree_.Root() + "moved\\new.log"), "new log");
    // Reads at most 6 bytes: "opened directory" gives "opened".
    EXPECT_EQ(ReadFileStartAt(dir_, "victim.txt", 6), "opened");
}

}  // namespace
}  // namespace vm
