/*
 * Checks the copy stage on runs built with CopyTestRun. Backup scans, checks and copies in one go,
 * while StartRun, Check and Copy allow steps in between. The tests read each copy entry's Result,
 * the run's resultCode and Statistics, the files in the target and the progress percentages the
 * listener recorded. Listeners derived from RecordingRunListener act inside Progress, either
 * stopping the run or blocking a target name while a file is being copied. PercentOf is tested on
 * its own at the end.
 */
#include "engine/file_copier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "copy_test_run.h"
#include "engine/run_result.h"
#include "platform/error_codes.h"

namespace vm {
namespace {

using test::CopyTestRun;
using test::Exists;
using test::InfoOf;
using test::ReadAll;
using test::RecordingRunListener;

// The percentages posted, in order.
std::vector<std::intptr_t> Percentages(const RecordingRunListener& listener) {
    // The listener stores ints, which are widened to intptr_t for comparison with the expected
    // lists.
    const std::vector<int> values = listener.Values(RecordingRunListener::Kind::kProgress);
    return {values.begin(), values.end()};
}

// The names are sorted so that comparisons do not depend on listing order.
std::vector<std::string> Names(const std::string& directory) {
    std::vector<DirEntry> entries;
    EXPECT_EQ(ListDirectory(directory, entries), 0);
    std::vector<std::string> names;
    for (const DirEntry& entry : entries)
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Stops the run from inside the first progress message above `percentage`,
// that is while a file is being copied.
class StopOnProgress : public RecordingRunListener {
public:
    // percentage is the threshold; with 0, the run stops at the first percentage above zero.
    StopOnProgress(RunState& run, std::intptr_t percentage) : run_(run), percentage_(percentage) {}
    void Progress(int percent) override {
        RecordingRunListener::Progress(percent);
        if (percent > percentage_)
            run_.stop = true;
    }

private:
    RunState& run_;
    std::intptr_t percentage_;
};

class FileCopierTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t_.Ok()); }
    CopyTestRun t_;
};

TEST_F(FileCopierTest, CopiesTheListAndReproducesEmptyFolders) {
    t_.SourceFile("a.txt", "alpha");
    t_.SourceFile("deep/er/b.txt", std::string(3000, 'b'));
    t_.SourceDir("empty/inner");
    t_.SourceFile("same.txt", "same");
    // This copy is identical to its source, so only a.txt and deep/er/b.txt are listed.
    t_.TargetFile("same.txt", "same");

    t_.Backup();

    EXPECT_EQ(ReadAll(t_.Target("a.txt")), "alpha");
    EXPECT_EQ(ReadAll(t_.Target("deep/er/b.txt")), std::string(3000, 'b'));
    EXPECT_EQ(InfoOf(t_.Target("empty/inner")).type, EntryType::kDirectory);
    // No time setting follows a copy beyond what the copy service gives.
    EXPECT_EQ(InfoOf(t_.Target("a.txt")).lastWrite.seconds, CopyTestRun::kBaseTime);

    EXPECT_EQ(t_.Run().resultCode, kResultNoError);
    ASSERT_EQ(t_.Run().copyList.Size(), 2);
    for (const ENTRY& entry : t_.Run().copyList)
        EXPECT_EQ(entry.Result, 0) << entry.Path;
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.filesToCopy, 2);
    // 5 bytes of "alpha" plus 3000 of b.txt; same.txt is not counted.
    EXPECT_EQ(s.bytesToCopy, 3005);
    EXPECT_EQ(s.processedFiles, 2);
    EXPECT_EQ(s.copiedFiles, 2);
    EXPECT_EQ(s.copiedBytes, 3005);
    EXPECT_EQ(s.bytesCopiedInclCurrent, 3005);
    EXPECT_GE(s.copyStart, 0);
    EXPECT_GE(s.copyEnd, s.copyStart);

    // From 0 to 100, each value only once and never going back.
    const std::vector<std::intptr_t> percentages = Percentages(t_.Listener());
    ASSERT_GE(percentages.size(), 2u);
    EXPECT_EQ(percentages.front(), 0);
    EXPECT_EQ(percentages.back(), 100);
    // Each percentage must exceed the one before it, so no value repeats or goes back.
    for (size_t i = 1; i < percentages.size(); ++i)
        EXPECT_LT(percentages[i - 1], percentages[i]);
}

TEST_F(FileCopierTest, SecondRunCopiesNothing) {
    t_.SourceFile("a.txt", "alpha");
    t_.SourceFile("sub/b.txt", "beta");
    t_.Backup();
    ASSERT_EQ(t_.Run().Statistics().copiedFiles, 2);

    t_.Backup();
    EXPECT_TRUE(t_.Run().copyList.Empty());
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.filesToCopy, 0);
    EXPECT_EQ(s.copiedFiles, 0);
    // With nothing to copy, only the start and end percentages are posted.
    EXPECT_EQ(Percentages(t_.Listener()), (std::vector<std::intptr_t>{0, 100}));
    EXPECT_EQ(t_.Run().resultCode, kResultNoError);
}

TEST_F(FileCopierTest, FailedCopyIsRecordedAndTheOthersFollow) {
    t_.SourceFile("a.txt", "alpha");
    t_.SourceFile("b.txt", "beta");
    t_.SourceFile("c.txt", "gamma");
    t_.StartRun();
    t_.Check();
    // The source vanishes between check and copy.
    ASSERT_EQ(RemoveFile(t_.Source("b.txt")), 0);
    t_.Copy();

    EXPECT_EQ(t_.CopyEntry("a.txt")->Result, 0);
    EXPECT_EQ(t_.CopyEntry("b.txt")->Result, err::kFileNotFound);
    EXPECT_EQ(t_.CopyEntry("c.txt")->Result, 0);
    EXPECT_EQ(ReadAll(t_.Target("c.txt")), "gamma");
    EXPECT_FALSE(Exists(t_.Target("b.txt")));
    // One failed file makes the whole run end with kResultErrors.
    EXPECT_EQ(t_.Run().resultCode, kResultErrors);
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.processedFiles, 3);
    EXPECT_EQ(s.copiedFiles, 2);
    // "alpha" and "gamma" give 10 bytes; the failed file counts as processed but adds no bytes.
    EXPECT_EQ(s.copiedBytes, 10);
}

// Copies are put in place in batches; one whose rename fails then counts
// as failed after all.
TEST_F(FileCopierTest, CopyThatCannotBePutInPlaceIsCountedAsFailed) {
    t_.SourceFile("a.txt", "alpha");
    // 5 + 95 makes 100 bytes, so a.txt is done at 5%, and 50% is first reached while z.txt is
    // being copied.
    t_.SourceFile("z.txt", std::string(95, 'z'));
    // While z.txt is copied, a directory that holds something takes the name
    // of a.txt's copy.
    class BlockOnProgress : public RecordingRunListener {
    public:
        explicit BlockOnProgress(std::string blocker) : blocker_(std::move(blocker)) {}
        void Progress(int percent) override {
            RecordingRunListener::Progress(percent);
            // blocked_ stays false until CreatePath succeeds, so a failed attempt is tried again
            // at the next percentage.
            if (percent >= 50 && !blocked_)
                blocked_ = CreatePath(blocker_) == 0;
        }

    private:
        std::string blocker_;
        bool blocked_ = false;
    } listener(t_.Target("a.txt/held/"));
    t_.StartRun(&listener);
    t_.Check();
    t_.Copy();

    // a.txt was copied but could not be put in place, so its entry fails while z.txt's succeeds.
    EXPECT_NE(t_.CopyEntry("a.txt")->Result, 0);
    EXPECT_EQ(t_.CopyEntry("z.txt")->Result, 0);
    EXPECT_EQ(InfoOf(t_.Target("a.txt")).type, EntryType::kDirectory);
    // No temporary copy is left behind: the target holds only the blocking directory and z.txt.
    EXPECT_EQ(Names(t_.Target()), (std::vector<std::string>{"a.txt", "z.txt"}));
    EXPECT_EQ(t_.Run().resultCode, kResultErrors);
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.processedFiles, 2);
    EXPECT_EQ(s.copiedFiles, 1);
    EXPECT_EQ(s.copiedBytes, 95);
    // The bytes of the copy that failed to go in place are not counted, even in
    // bytesCopiedInclCurrent.
    EXPECT_EQ(s.bytesCopiedInclCurrent, 95);
}

TEST_F(FileCopierTest, ReplacesReadOnlyCopy) {
    // The source is 100 s newer, so the read-only copy is outdated and must be replaced.
    t_.SourceFile("a.txt", "new", CopyTestRun::kBaseTime + 100);
    const std::string copy = t_.TargetFile("a.txt", "old");
    ASSERT_EQ(SetReadOnly(copy, true), 0);
    t_.Backup();
    EXPECT_EQ(t_.CopyEntry("a.txt")->Result, 0);
    EXPECT_EQ(ReadAll(copy), "new");
}

TEST_F(FileCopierTest, StopDuringCopyKeepsTheOldCopy) {
    // 20 << 20 bytes is 20 MiB, so a.txt's copy is still under way when the first percentage above
    // 0 stops the run.
    const std::string big(20 << 20, 'n');
    t_.SourceFile("a.txt", big, CopyTestRun::kBaseTime + 100);
    t_.TargetFile("a.txt", "old copy");
    t_.SourceFile("b.txt", "beta");

    StopOnProgress listener(t_.Run(), 0);
    t_.StartRun(&listener);
    t_.Check();
    t_.Copy();

    EXPECT_EQ(ReadAll(t_.Target("a.txt")), "old copy");
    // Neither a temporary copy of a.txt nor a copy of b.txt remains.
    EXPECT_EQ(Names(t_.Target()), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(t_.CopyEntry("a.txt")->Result, err::kCancelled);
    EXPECT_EQ(t_.CopyEntry("b.txt")->Result, err::kCancelled);
    const RunStatistics s = t_.Run().Statistics();
    // a.txt counts as processed even though it was cancelled; b.txt was never started.
    EXPECT_EQ(s.processedFiles, 1);
    EXPECT_EQ(s.copiedFiles, 0);
}

TEST_F(FileCopierTest, RemovesLeftoverTemporaryCopiesOnlyInTheJobsFolders) {
    t_.SourceFile("sub/a.txt", "alpha");
    // The leftovers are named after the file, with a leading dot and a vmtmp suffix, as an
    // interrupted copy would leave them.
    const std::string leftover = t_.TargetFile("sub/.a.txt.vmtmp-Ab12Cd", "half");
    const std::string atRoot = t_.TargetFile(".x.txt.vmtmp-Zz99zz", "half");
    const std::string foreign = t_.TargetFile("other/.c.txt.vmtmp-Ab12Cd", "half");
    t_.Backup();
    EXPECT_FALSE(Exists(leftover));
    // The target root receives the job's folders, but no folder of the job
    // maps to "other/".
    EXPECT_FALSE(Exists(atRoot));
    // "other/" lies outside every folder the job maps to, so its leftover stays.
    EXPECT_TRUE(Exists(foreign));
    EXPECT_EQ(Names(t_.Target("sub")), (std::vector<std::string>{"a.txt"}));
}

TEST_F(FileCopierTest, EmptyFilesOnlyCopyWithoutDividingByZero) {
    t_.SourceFile("a.txt", "");
    t_.SourceFile("b.txt", "");
    t_.Backup();
    EXPECT_EQ(t_.Run().Statistics().copiedFiles, 2);
    EXPECT_TRUE(Exists(t_.Target("b.txt")));
    // With a total of zero bytes, no percentage is computed from the total; only 0 and 100 are
    // posted.
    EXPECT_EQ(Percentages(t_.Listener()), (std::vector<std::intptr_t>{0, 100}));
}

TEST_F(FileCopierTest, RecountsTheListTheConfirmationShortened) {
    t_.SourceFile("a.txt", "alpha");
    t_.SourceFile("b.txt", "beta");
    t_.StartRun();
    t_.Check();
    CFileArray shortened;
    shortened.InsertOrReplace(*t_.CopyEntry("b.txt"));
    // The copy list is replaced after Check, and Copy recounts filesToCopy and bytesToCopy from
    // the list it receives: one file, the 4 bytes of "beta".
    t_.Run().copyList = shortened;
    t_.Copy();
    EXPECT_FALSE(Exists(t_.Target("a.txt")));
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.filesToCopy, 1);
    EXPECT_EQ(s.bytesToCopy, 4);
    EXPECT_EQ(s.copiedFiles, 1);
}

// PercentOf(part, whole) gives a whole-number percentage: 0 for an empty whole, 1 of 3 cut down to
// 33, and half of a 2^51 whole as 50.
TEST(PercentOfTest, IsZeroForAnEmptyWhole) {
    EXPECT_EQ(PercentOf(5, 0), 0);
    EXPECT_EQ(PercentOf(0, 5), 0);
    EXPECT_EQ(PercentOf(1, 3), 33);
    EXPECT_EQ(PercentOf(std::int64_t{1} << 50, std::int64_t{1} << 51), 50);
}

}  // namespace
}  // namespace vm
