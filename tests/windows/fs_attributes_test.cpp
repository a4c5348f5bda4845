// Windows attributes (read-only, hidden, system, archive) as the layer
// reports, keeps and honours them.

#include <gtest/gtest.h>

#include "fs_test_tree.h"
#include "platform/error_codes.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/win32/wide_text.h"

namespace vm {
namespace {

// Returns void because gtest's ASSERT macros can only be used in a void function.
void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(WideText(path).c_str(), attributes)) << path;
}

// Uses EXPECT rather than ASSERT so that it can return a value. When the query fails, it returns
// whatever the default FileInfo holds.
std::uint32_t AttributesOf(const std::string& path) {
    FileInfo info;
    EXPECT_EQ(QueryFileInfo(path, info), 0) << path;
    return info.attributes;
}

// The archive attribute is left out: Windows sets it on every new or
// changed file, and Wine reports it for every file.
constexpr std::uint32_t kKept = attr::kReadOnly | attr::kHidden | attr::kSystem;

struct AttributeCase {
    const char* name;
    DWORD attributes;
};

// Each attribute case runs with a fresh tree, so a read-only file from one case never gets in the
// way of another.
class AttributeTest : public ::testing::TestWithParam<AttributeCase> {
protected:
    test::FsTestTree tree_;
};

TEST_P(AttributeTest, AreReportedAndCopiedWithTheFile) {
    const AttributeCase& c = GetParam();
    const std::string source = tree_.Write("source.txt", "data");
    SetAttributes(source, c.attributes);
    // Only the kKept bits are compared. In the "Archive" case this makes the check pass trivially
    // and leaves only the copy itself under test.
    EXPECT_EQ(AttributesOf(source) & kKept, c.attributes & kKept);

    const std::string target = tree_.Root() + "copy.txt";
    ASSERT_EQ(CopyFileWithProgress(source, target, {}), 0);
    EXPECT_EQ(AttributesOf(target) & kKept, c.attributes & kKept);
    EXPECT_EQ(test::FsTestTree::Read(target), "data");
    // A second copy replaces the first, read-only or not.
    ASSERT_EQ(CopyFileWithProgress(source, target, {}), 0);
    EXPECT_EQ(AttributesOf(target) & kKept, c.attributes & kKept);
}

// The name lambda puts each case's name into the test name, for example
// ".../AreReportedAndCopiedWithTheFile/ReadOnly".
INSTANTIATE_TEST_SUITE_P(
    Windows, AttributeTest,
    ::testing::Values(AttributeCase{"ReadOnly", FILE_ATTRIBUTE_READONLY},
                      AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN},
                      AttributeCase{"System", FILE_ATTRIBUTE_SYSTEM},
                      AttributeCase{"Archive", FILE_ATTRIBUTE_ARCHIVE},
                      AttributeCase{"All", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WindowsAttributes, AReadOnlyFileIsDeletedOnlyAfterItsAttributeIsCleared) {
    test::FsTestTree tree;
    const std::string file = tree.Write("locked.txt", "x");
    ASSERT_EQ(SetReadOnly(file, true), 0);
    EXPECT_EQ(AttributesOf(file) & attr::kReadOnly, attr::kReadOnly);
    // Removing a read-only file reports kAccessDenied and leaves the file in place.
    EXPECT_EQ(RemoveFile(file), err::kAccessDenied);
    ASSERT_EQ(SetReadOnly(file, false), 0);
    EXPECT_EQ(RemoveFile(file), 0);
}

TEST(WindowsAttributes, ADirectoryIsNoFileToRemove) {
    test::FsTestTree tree;
    ASSERT_EQ(MakeDirectory(tree.Root() + "dir"), 0);
    EXPECT_EQ(MakeDirectory(tree.Root() + "dir"), err::kFileExists);
    // Removing a directory through RemoveFile is refused with kIsDirectory rather than a generic
    // error.
    EXPECT_EQ(RemoveFile(tree.Root() + "dir\\"), err::kIsDirectory);
    EXPECT_EQ(AttributesOf(tree.Root() + "dir\\") & attr::kDirectory, attr::kDirectory);
}

TEST(WindowsAttributes, TimesAreSetAndReadBack) {
    test::FsTestTree tree;
    const std::string file = tree.Write("timed.txt", "x");
    const FileTime written{1700000000, 500000000};
    ASSERT_EQ(SetLastWriteTime(file, written), 0);
    FileInfo info;
    ASSERT_EQ(QueryFileInfo(file, info), 0);
    // Both parts of the FileTime must come back exactly as they were set.
    EXPECT_EQ(info.lastWrite, written);
}

}  // namespace
}  // namespace vm
