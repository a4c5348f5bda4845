// Alternate data streams: listed through the native stream query, read,
// written and removed, and copied along with a file. Wine keeps named
// streams only where its file system stores them (in extended attributes):
// where a stream cannot be written at all, the tests say so and skip.

#include <gtest/gtest.h>

#include "fs_test_tree.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/open_directory.h"

namespace vm {
namespace {

class StreamTest : public ::testing::Test {
protected:
    // Probes whether named streams work here. The test skips if a stream cannot be written or is
    // not listed. Otherwise the probe is removed, so each test starts with no named streams.
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        file_ = tree_.Write("with streams.txt", "main data");
        const int error = WriteStream(file_, ":probe", "p");
        if (error != 0)
            GTEST_SKIP() << "named streams cannot be written here (error " << error << ")";
        std::vector<StreamInfo> streams;
        ASSERT_EQ(ListStreams(file_, streams), 0);
        if (streams.empty())
            GTEST_SKIP() << "the stream query reports no named streams here (Wine keeps a "
                            "named stream as a file of its own)";
        ASSERT_EQ(RemoveStream(file_, ":probe"), 0);
    }

    test::FsTestTree tree_;
    std::string file_;
};

TEST_F(StreamTest, AreWrittenListedReadAndRemoved) {
    ASSERT_EQ(WriteStream(file_, ":comment", "a remark"), 0);
    // A name without a colon is listed with one, as ":tags" below.
    ASSERT_EQ(WriteStream(file_, "tags", "x,y"), 0);  // the colon is optional
    std::vector<StreamInfo> streams;
    ASSERT_EQ(ListStreams(file_, streams), 0);
    // Exactly two streams are listed, because the probe was removed in SetUp.
    ASSERT_EQ(streams.size(), 2U);
    std::string data;
    ASSERT_EQ(ReadStream(file_, ":comment", data), 0);
    EXPECT_EQ(data, "a remark");
    // Writing streams must leave the main data unchanged.
    EXPECT_EQ(test::FsTestTree::Read(file_), "main data");
    EXPECT_EQ(RemoveStream(file_, ":comment"), 0);
    ASSERT_EQ(ListStreams(file_, streams), 0);
    ASSERT_EQ(streams.size(), 1U);
    EXPECT_EQ(streams[0].name, ":tags");
    // The size is 3, the length of "x,y".
    EXPECT_EQ(streams[0].size, 3U);
}

TEST_F(StreamTest, GoAlongWithACopiedFile) {
    ASSERT_EQ(WriteStream(file_, ":comment", "copied too"), 0);
    const std::string target = tree_.Root() + "copy.txt";
    // The named streams must come along with the main data when the file is copied.
    ASSERT_EQ(CopyFileWithProgress(file_, target, {}), 0);
    std::string data;
    ASSERT_EQ(ReadStream(target, ":comment", data), 0);
    EXPECT_EQ(data, "copied too");
}

TEST_F(StreamTest, OfAFolderAreReachedThroughItsHandle) {
    const std::string dir = tree_.Root() + "folder\\";
    ASSERT_EQ(MakeDirectory(dir), 0);
    CDirectoryHandle handle;
    ASSERT_EQ(handle.Open(dir), 0);
    // The write and the listing go through the handle, and the read goes by path, so both ways
    // must reach the same folder stream.
    ASSERT_EQ(WriteStream(handle, ":info", "folder stream"), 0);
    std::vector<StreamInfo> streams;
    ASSERT_EQ(ListStreams(handle, streams), 0);
    ASSERT_EQ(streams.size(), 1U);
    EXPECT_EQ(streams[0].name, ":info");
    std::string data;
    ASSERT_EQ(ReadStream(dir, ":info", data), 0);
    EXPECT_EQ(data, "folder stream");
}

// Uses no fixture, so it runs even where named streams are not supported: an empty list needs no
// stream support.
TEST(WindowsStreams, AFileWithoutNamedStreamsListsNone) {
    test::FsTestTree tree;
    const std::string file = tree.Write("plain.txt", "x");
    std::vector<StreamInfo> streams;
    EXPECT_EQ(ListStreams(file, streams), 0);
    EXPECT_TRUE(streams.empty());
}

}  // namespace
}  // namespace vm
