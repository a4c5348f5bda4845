// Paths beyond MAX_PATH (260 characters) through the file-system layer: the
// long forms "\\?\" are made below it, so callers hand in plain paths.

#include <gtest/gtest.h>

#include "fs_test_tree.h"
#include "platform/directory_chain.h"
#include "platform/error_codes.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"

namespace vm {
namespace {

class LongPathTest : public ::testing::Test {
protected:
    // Four names of 100 characters, each with a backslash, make 404 characters before the root is
    // even added.
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        // Four levels of 100 characters: well past MAX_PATH.
        for (char letter : {'a', 'b', 'c', 'd'})
            deep_ += test::LongName(letter, 100) + "\\";
        ASSERT_GT((tree_.Root() + deep_).size(), 400U);
    }

    test::FsTestTree tree_;
    std::string deep_;
};

TEST_F(LongPathTest, CreatesWritesListsAndRemovesATreeBeyondMaxPath) {
    const std::string dir = tree_.Root() + deep_;
    // CreatePath makes all four missing levels in one call.
    ASSERT_EQ(CreatePath(dir), 0);
    const std::string file = tree_.Write(deep_ + "file.txt", "deep content");
    ASSERT_FALSE(file.empty());

    FileInfo info;
    ASSERT_EQ(QueryFileInfo(file, info), 0);
    EXPECT_EQ(info.type, EntryType::kFile);
    // "deep content" is 12 bytes long.
    EXPECT_EQ(info.size, 12);
    std::vector<DirEntry> entries;
    ASSERT_EQ(ListDirectory(dir, entries), 0);
    // Exactly one entry is listed, so "." and ".." are not reported.
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].name, "file.txt");

    EXPECT_EQ(RemoveFile(file), 0);
    EXPECT_EQ(QueryFileInfo(file, info), err::kFileNotFound);
    // Only the innermost level is removed here. The outer levels are left for the tree to remove.
    EXPECT_EQ(RemoveEmptyDirectory(dir), 0);
}

TEST_F(LongPathTest, CopiesWithProgressIntoADeepTarget) {
    const std::string source = tree_.Write("source.bin", std::string(300000, 'x'));
    const std::string target = tree_.Root() + deep_ + "copy.bin";
    ASSERT_EQ(CreatePath(tree_.Root() + deep_), 0);
    std::int64_t reportedTotal = -1;
    std::int64_t reportedDone = -1;
    int reports = 0;
    // The callback gets the total and the bytes done so far, and its return value decides whether
    // the copy goes on.
    const int result =
        CopyFileWithProgress(source, target, [&](std::int64_t total, std::int64_t done) {
            EXPECT_GE(total, done);
            reportedTotal = total;
            reportedDone = done;
            ++reports;
            return CopyProgress::kContinue;
        });
    ASSERT_EQ(result, 0);
    EXPECT_GE(reports, 2);  // before the first byte and after the data
    EXPECT_EQ(reportedTotal, 300000);
    EXPECT_EQ(reportedDone, 300000);
    EXPECT_EQ(test::FsTestTree::Read(target), std::string(300000, 'x'));
}

TEST_F(LongPathTest, ACancelledCopyLeavesNoTemporaryFile) {
    const std::string source = tree_.Write("source.bin", std::string(100000, 'y'));
    const std::string dir = tree_.Root() + deep_;
    ASSERT_EQ(CreatePath(dir), 0);
    // Stopping at the very first report must give kCancelled and leave the target directory empty,
    // with no partial or temporary file in it.
    const int result = CopyFileWithProgress(
        source, dir + "copy.bin", [](std::int64_t, std::int64_t) { return CopyProgress::kStop; });
    EXPECT_EQ(result, err::kCancelled);
    std::vector<DirEntry> entries;
    ASSERT_EQ(ListDirectory(dir, entries), 0);
    EXPECT_TRUE(entries.empty());
}

TEST_F(LongPathTest, TheChainEntersAndCreatesDeepLevels) {
    CDirectoryChain chain;
    ASSERT_EQ(chain.Open(tree_.Root()), 0);
    // Passing true creates the missing levels while entering them. Current() is then the innermost
    // directory, which "." queries.
    ASSERT_EQ(chain.Enter(deep_, true), 0);
    ASSERT_NE(chain.Current(), nullptr);
    FileInfo info;
    EXPECT_EQ(chain.Current()->QueryInfo(".", info), 0);
    EXPECT_EQ(info.type, EntryType::kDirectory);
    EXPECT_EQ(QueryFileInfo(tree_.Root() + deep_, info), 0);
    // Entering again by absolute path with false creates nothing, and it succeeds because the
    // levels now exist.
    EXPECT_EQ(chain.EnterPath(tree_.Root() + deep_, false), 0);
}

TEST_F(LongPathTest, LongFormsAndPlainPathsNameTheSameFile) {
    const std::string file = tree_.Write("plain.txt", "same");
    FileInfo viaLong;
    // The caller adds the "\\?\" prefix itself here, and the size must still read 4 ("same").
    ASSERT_EQ(QueryFileInfo("\\\\?\\" + file, viaLong), 0);
    EXPECT_EQ(viaLong.size, 4);
    // Every backslash is turned into a forward slash, and the file must still be found.
    std::string forward = file;
    for (char& c : forward)
        if (c == '\\')
            c = '/';
    FileInfo viaForward;
    EXPECT_EQ(QueryFileInfo(forward, viaForward), 0);
}

}  // namespace
}  // namespace vm
