/*
 * Tests CCopyBatch, which writes each added source to a temporary file beside its target and puts
 * the copies under their target names only when the batch is committed. Commit starts that
 * publishing in the background and hands the previous commit's results to its callback. Finish
 * waits and reports everything still open, always as (tag, code) pairs in the order the copies
 * were added. A batch destroyed with no commit leaves no temporary file. One destroyed after a
 * commit still completes that commit but drops later adds. The fixture keeps sources "s<i>" in a
 * temporary directory and targets under its "t", and it unmounts a tmpfs a test mounted.
 */
#include "platform/copy_batch.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/error_codes.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using Results = std::vector<std::pair<std::size_t, int>>;

std::set<std::string> Names(const std::string& directory) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Finishes the batch: every copy in place, every result reported.
Results Commit(CCopyBatch& batch) {
    // Finish calls the callback once per copy, so the vector lists every result in report order.
    Results results;
    batch.Finish([&](std::size_t tag, int result) { results.emplace_back(tag, result); });
    return results;
}

class CopyBatchTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(dir_.PathOf("t")); }
    void TearDown() override {
        // Unmounts the tmpfs, if one was mounted, so the temporary directory can be removed.
        if (!mounted_.empty())
            ::umount(mounted_.c_str());
    }

    // Writes source "s<i>" with `content` and returns the target "t/<i>".
    std::string Source(int i, std::string_view content) {
        // Writes the source first; Add reads it only after both arguments are built.
        dir_.Write("s" + std::to_string(i), content);
        return dir_.PathOf("t/" + std::to_string(i));
    }
    std::string SourcePath(int i) const { return dir_.PathOf("s" + std::to_string(i)); }

    TempDir dir_;
    // Empty unless a test mounted a tmpfs.
    std::string mounted_;
};

TEST_F(CopyBatchTest, CopiesAppearOnlyAtTheCommitInTheirOrder) {
    dir_.Write("t/0", "old zero");
    CCopyBatch batch;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(batch.Add(SourcePath(i), Source(i, "new " + std::to_string(i)), 10 + i, {}), 0);
    // Before the commit the old copy is untouched and no new name exists.
    EXPECT_EQ(TempDir::Read(dir_.PathOf("t/0")), "old zero");
    // Before the commit "t" may hold only the old "0" and names IsTemporaryCopyName accepts.
    for (const std::string& name : Names(dir_.PathOf("t")))
        EXPECT_TRUE(name == "0" || IsTemporaryCopyName(name)) << name;
    EXPECT_FALSE(batch.Empty());

    EXPECT_EQ(Commit(batch), (Results{{10, 0}, {11, 0}, {12, 0}}));
    EXPECT_TRUE(batch.Empty());
    EXPECT_EQ(Names(dir_.PathOf("t")), (std::set<std::string>{"0", "1", "2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TempDir::Read(dir_.PathOf("t/" + std::to_string(i))), "new " + std::to_string(i));
}

// A commit runs in the background; its results come with the next commit
// or the finish, in the order the copies were added.
TEST_F(CopyBatchTest, CommitsInTheBackgroundAndReportsLater) {
    CCopyBatch batch;
    Results results;
    const CCopyBatch::CommitCallback record = [&](std::size_t tag, int result) {
        results.emplace_back(tag, result);
    };
    ASSERT_EQ(batch.Add(SourcePath(0), Source(0, "zero"), 0, {}), 0);
    ASSERT_EQ(batch.Add(SourcePath(1), Source(1, "one"), 1, {}), 0);
    // Results of this commit are not delivered yet.
    batch.Commit(record);
    EXPECT_TRUE(batch.Empty());
    ASSERT_EQ(batch.Add(SourcePath(2), Source(2, "two"), 2, {}), 0);
    batch.Commit(record);
    // The second commit delivers the first commit's tags 0 and 1, not its own.
    EXPECT_EQ(results, (Results{{0, 0}, {1, 0}}));
    ASSERT_EQ(batch.Add(SourcePath(3), Source(3, "three"), 3, {}), 0);
    // Finish waits for the pending commit and reports tag 2, then its own tag 3.
    batch.Finish(record);
    EXPECT_EQ(results, (Results{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Names(dir_.PathOf("t")), (std::set<std::string>{"0", "1", "2", "3"}));

    // A batch that goes after a commit still puts those copies in place.
    {
        CCopyBatch other;
        ASSERT_EQ(other.Add(SourcePath(0), Source(0, "new zero"), 0, {}), 0);
        other.Commit(record);
        // Copy 1 is added after the commit and never committed, so at destruction t/1 keeps "one".
        ASSERT_EQ(other.Add(SourcePath(1), Source(1, "new one"), 1, {}), 0);
    }
    EXPECT_EQ(TempDir::Read(dir_.PathOf("t/0")), "new zero");
    EXPECT_EQ(TempDir::Read(dir_.PathOf("t/1")), "one");
    EXPECT_EQ(Names(dir_.PathOf("t")), (std::set<std::string>{"0", "1", "2", "3"}));
}

TEST_F(CopyBatchTest, IsFullAtEitherLimit) {
    struct Case {
        CCopyBatch::Limits limits;
        std::vector<bool> fullAfterEach;
    };
    // Limits are files then bytes; each source "four" is 4 bytes, so after two adds 8 bytes pass
    // the 6-byte limit.
    const Case cases[] = {
        {{2, 1 << 20}, {false, true}},  // two files
        {{10, 6}, {false, true}},       // six bytes: 4 + 4
    };
    for (const Case& c : cases) {
        CCopyBatch batch(c.limits);
        for (size_t i = 0; i < c.fullAfterEach.size(); ++i) {
            const int n = static_cast<int>(i);
            ASSERT_EQ(batch.Add(SourcePath(n), Source(n, "four"), i, {}), 0);
            EXPECT_EQ(batch.Full(), c.fullAfterEach[i]) << i;
        }
        // Committed so the next case can reuse the same source and target names.
        Commit(batch);
    }
}

TEST_F(CopyBatchTest, BatchGoneWithoutCommitLeavesOldCopiesAndNoTemporaryFile) {
    dir_.Write("t/0", "old zero");
    {
        CCopyBatch batch;
        ASSERT_EQ(batch.Add(SourcePath(0), Source(0, "new zero"), 0, {}), 0);
        ASSERT_EQ(batch.Add(SourcePath(1), Source(1, "new one"), 1, {}), 0);
    }
    // Neither new copy appears and no temporary name is left.
    EXPECT_EQ(Names(dir_.PathOf("t")), std::set<std::string>{"0"});
    EXPECT_EQ(TempDir::Read(dir_.PathOf("t/0")), "old zero");
}

TEST_F(CopyBatchTest, FailedAddKeepsNothingAndTheOthersGoIn) {
    CCopyBatch batch;
    ASSERT_EQ(batch.Add(SourcePath(0), Source(0, "zero"), 0, {}), 0);
    // A missing source fails with ENOENT and adds nothing.
    EXPECT_EQ(batch.Add(dir_.PathOf("missing"), dir_.PathOf("t/missing"), 1, {}), ENOENT);
    // A progress callback returning kStop cancels this copy, so t/2 never appears.
    EXPECT_EQ(batch.Add(SourcePath(2), Source(2, "two"), 2,
                        [](std::int64_t, std::int64_t) { return CopyProgress::kStop; }),
              err::kCancelled);
    EXPECT_EQ(Commit(batch), (Results{{0, 0}}));
    EXPECT_EQ(Names(dir_.PathOf("t")), std::set<std::string>{"0"});
}

TEST_F(CopyBatchTest, RenameFailingAtTheCommitFailsOnlyThatCopy) {
    CCopyBatch batch;
    ASSERT_EQ(batch.Add(SourcePath(0), Source(0, "zero"), 0, {}), 0);
    ASSERT_EQ(batch.Add(SourcePath(1), Source(1, "one"), 1, {}), 0);
    ASSERT_EQ(batch.Add(SourcePath(2), Source(2, "two"), 2, {}), 0);
    // Meanwhile a directory that holds something took the second name.
    dir_.Write("t/1/inside", "x");

    const Results results = Commit(batch);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], (std::pair<std::size_t, int>{0, 0}));
    EXPECT_EQ(results[1].first, 1u);
    EXPECT_NE(results[1].second, 0);
    EXPECT_EQ(results[2], (std::pair<std::size_t, int>{2, 0}));
    EXPECT_EQ(Names(dir_.PathOf("t")), (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(TempDir::Read(dir_.PathOf("t/1/inside")), "x");
}

TEST_F(CopyBatchTest, CopiesOnSeveralFileSystemsAreAllFlushedAndPublished) {
    const std::string mountPoint = dir_.PathOf("other");
    fs::create_directory(mountPoint);
    // Mounting needs privilege; without it the test is skipped.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << std::strerror(errno);
    // Set only after a successful mount so TearDown unmounts nothing else.
    mounted_ = mountPoint;

    // Two copies on this file system share its flush; the one on the
    // tmpfs is flushed alone.
    const std::vector<std::string> targets = {Source(0, "zero"), mountPoint + "/1",
                                              Source(2, "two")};
    // The source for target 1 is written here because its target lies on the tmpfs, not under "t".
    dir_.Write("s1", "one");
    CCopyBatch batch;
    for (size_t i = 0; i < targets.size(); ++i)
        ASSERT_EQ(batch.Add(SourcePath(static_cast<int>(i)), targets[i], i, {}), 0);
    EXPECT_EQ(Commit(batch), (Results{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(TempDir::Read(targets[0]), "zero");
    EXPECT_EQ(TempDir::Read(targets[1]), "one");
    EXPECT_EQ(TempDir::Read(targets[2]), "two");
    // Only "1" is on the tmpfs: its temporary file was renamed there, not left behind.
    EXPECT_EQ(Names(mountPoint), std::set<std::string>{"1"});
}

}  // namespace
}  // namespace vm
