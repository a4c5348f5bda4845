/*
 * Checks the comparison that decides whether a source file needs a new copy, and the check stage
 * that applies it to a whole run. CompareWithCopy takes the source entry, the copy's time with its
 * ticks and time step, the copy's size and the job's rules. It answers one of the target_state
 * values, and the two tables trace its time, size and rounding cases. The fixture tests scan a
 * source tree through CopyTestRun and then run Check or CheckFiles. They read each file's state
 * from backupSet, the files to copy from copyList, and the counts from Statistics.
 */
#include "engine/file_checker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/date_time_span.h"
#include "copy_test_run.h"

namespace vm {
namespace {

using test::CopyTestRun;
using namespace target_state;

// Builds a time from a count of whole seconds through FromFileTime.
CDateTime At(std::int64_t seconds) {
    CDateTime time;
    time.FromFileTime(seconds);
    return time;
}

// One row of the table: the copy's time as an offset from the source's time, both sizes, both
// rules, and the state expected.
struct CompareCase {
    const char* name;
    std::int64_t copyOffset;  // seconds the copy is newer (+) or older (-)
    std::int64_t sourceSize;
    std::int64_t copySize;
    bool ignoreTwoSeconds;
    bool alsoCheckFileSize;
    std::int32_t expected;
};

TEST(CompareWithCopyTest, FollowsTheTimeAndSizeRules) {
    // With the tolerance, a copy 2 s older is current but one 3 s older is outdated. A newer copy
    // is current even when its size differs. Times that count as equal let the size check answer
    // kDifferent. An empty source is never kDifferent, yet an older copy of it is still outdated.
    const CompareCase cases[] = {
        {"equal times", 0, 10, 10, false, false, kUpToDate},
        {"1 s older without tolerance", -1, 10, 10, false, false, kOutdated},
        {"2 s older with tolerance", -2, 10, 10, true, false, kUpToDate},
        {"2 s older without tolerance", -2, 10, 10, false, false, kOutdated},
        {"3 s older with tolerance", -3, 10, 10, true, false, kOutdated},
        {"newer, sizes differ", 5, 10, 3, false, true, kUpToDate},
        {"3 s newer with tolerance, sizes differ", 3, 10, 3, true, true, kUpToDate},
        {"equal times, sizes differ", 0, 10, 3, false, true, kDifferent},
        {"equal times, sizes differ, size not checked", 0, 10, 3, false, false, kUpToDate},
        {"2 s newer counts as equal with tolerance", 2, 10, 3, true, true, kDifferent},
        {"2 s older counts as equal with tolerance", -2, 10, 3, true, true, kDifferent},
        {"empty source is never different", 0, 0, 7, false, true, kUpToDate},
        {"older empty source copy is outdated", -1, 0, 7, false, true, kOutdated},
    };
    // The source time is fixed; each copy's time is this value plus copyOffset.
    constexpr std::int64_t kSourceTime = 1'600'000'000;
    for (const CompareCase& c : cases) {
        ENTRY source;
        source.Time = At(kSourceTime);
        source.Size = c.sourceSize;
        // The rule fields come in this order: the 2-second tolerance first, then the size check.
        const CompareRules rules{c.ignoreTwoSeconds, c.alsoCheckFileSize};
        EXPECT_EQ(
            CompareWithCopy(source, CopyTime{At(kSourceTime + c.copyOffset)}, c.copySize, rules),
            c.expected)
            << c.name;
    }
}

// A copy keeps its source's time to the step of the place that holds it;
// both times are compared cut to that step, and the 2-second rule comes on
// top.
struct StepCase {
    const char* name;
    std::int64_t sourceTicks;  // 100-ns ticks after a whole (even) second
    std::int64_t copyTicks;
    // The copy's time resolution in ticks: 1 for a single tick, kSecond for whole seconds, 2 *
    // kSecond for the FAT step.
    std::int64_t step;
    bool ignoreTwoSeconds;
    std::int32_t expected;
};

// A source at 0.6 s and a copy at 0.1 s differ with a step of one tick; with a whole-second step
// both cut to 0 s and count as equal. With a 2 s step, a source at 3.5 s cuts to 2 s and equals a
// copy at 2 s; with a 1 s step it cuts to 3 s and is outdated. The 2-second rule allows a
// difference of exactly 2 s (4.5 s against 2.5 s), but not one tick more.
TEST(CompareWithCopyTest, ComparesBothTimesCutToTheCopysStep) {
    constexpr std::int64_t kSecond = kTicksPerSecond;
    const StepCase cases[] = {
        {"exact copy", 1'234'567, 1'234'567, 1, false, kUpToDate},
        {"rewritten within the second of the copy", 6'000'000, 1'000'000, 1, false, kOutdated},
        {"rewritten within the second, whole-second store", 6'000'000, 1'000'000, kSecond, false,
         kUpToDate},
        {"copy in the next second", kSecond - 1, kSecond, 1, false, kUpToDate},
        {"whole-second copy of a later fraction", kSecond + 999'999, kSecond, kSecond, false,
         kUpToDate},
        {"whole-second copy, source a second later", 2 * kSecond + 1, kSecond, kSecond, false,
         kOutdated},
        {"FAT copy of an odd second", 3 * kSecond + 5'000'000, 2 * kSecond, 2 * kSecond, false,
         kUpToDate},
        {"FAT copy of an odd second without the step", 3 * kSecond + 5'000'000, 2 * kSecond,
         kSecond, false, kOutdated},
        {"FAT copy, source in the next step", 4 * kSecond, 2 * kSecond, 2 * kSecond, false,
         kOutdated},
        {"2-second rule on top of the step", 4 * kSecond + 5'000'000, 2 * kSecond + 5'000'000, 1,
         true, kUpToDate},
        {"2-second rule ends at 2 seconds", 4 * kSecond + 5'000'001, 2 * kSecond + 5'000'000, 1,
         true, kOutdated},
        {"2-second rule on a FAT step", 5 * kSecond, 2 * kSecond, 2 * kSecond, true, kUpToDate},
    };
    const CDateTime base = At(1'600'000'000);
    // The base second must be even so that the 2 s steps start on it; on an odd base, the FAT rows
    // would cut to other seconds.
    ASSERT_EQ(base.Second() % 2, 0);
    for (const StepCase& c : cases) {
        ENTRY source;
        // Whole seconds go into Time and the remainder into TimeTicks, the same split that the
        // copy gets below.
        source.Time = base.Add(CDateTimeSpan(c.sourceTicks / kSecond));
        source.TimeTicks = static_cast<std::uint32_t>(c.sourceTicks % kSecond);
        // The sizes are equal and the size check is off, so only the time decides.
        source.Size = 1;
        CopyTime copy;
        copy.time = base.Add(CDateTimeSpan(c.copyTicks / kSecond));
        copy.ticks = c.copyTicks % kSecond;
        copy.step = c.step;
        const CompareRules rules{c.ignoreTwoSeconds, false};
        EXPECT_EQ(CompareWithCopy(source, copy, 1, rules), c.expected) << c.name;
    }
}

class FileCheckerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t_.Ok()); }

    // Returns -1 when the source path is not in backupSet.
    std::int32_t StateOf(std::string_view relative) {
        const std::ptrdiff_t index = t_.Run().backupSet.Find(t_.Source(relative));
        return index >= 0 ? t_.Run().backupSet[index].State : -1;
    }
    // Collects the copy list's paths in its sorted order.
    std::vector<std::string> CopyListPaths() {
        std::vector<std::string> paths;
        for (const ENTRY& entry : t_.Run().copyList)
            paths.push_back(entry.Path.Str());
        return paths;
    }

    CopyTestRun t_;
};

TEST_F(FileCheckerTest, ClassifiesEveryFileAndCollectsTheOnesToCopy) {
    constexpr std::int64_t kTime = CopyTestRun::kBaseTime;
    // With the size check on, equal times with different sizes give kDifferent.
    t_.Job().alsoCheckFileSize = true;
    t_.SourceFile("missing.txt", "12345");
    t_.SourceFile("old/outdated.txt", "123", kTime);
    t_.TargetFile("old/outdated.txt", "12", kTime - 10);
    t_.SourceFile("different.txt", "1234", kTime);
    t_.TargetFile("different.txt", "12", kTime);
    t_.SourceFile("current.txt", "1", kTime);
    t_.TargetFile("current.txt", "1", kTime);
    t_.SourceFile("newer.txt", "1", kTime);
    // This copy is newer and longer; a newer copy counts as current whatever its size.
    t_.TargetFile("newer.txt", "old and longer", kTime + 60);
    // A directory where the copy belongs is no copy.
    t_.SourceFile("blocked", "12");
    t_.TargetDir("blocked");

    // StartRun scans the source tree; Check then classifies each scanned file against the target.
    t_.StartRun();
    t_.Check();

    EXPECT_EQ(StateOf("missing.txt"), kMissing);
    EXPECT_EQ(StateOf("old/outdated.txt"), kOutdated);
    EXPECT_EQ(StateOf("different.txt"), kDifferent);
    EXPECT_EQ(StateOf("current.txt"), kUpToDate);
    EXPECT_EQ(StateOf("newer.txt"), kUpToDate);
    EXPECT_EQ(StateOf("blocked"), kMissing);

    // Only the missing, outdated and different files are listed, in path order, so "blocked" comes
    // first.
    EXPECT_EQ(CopyListPaths(),
              (std::vector<std::string>{t_.Source("blocked"), t_.Source("different.txt"),
                                        t_.Source("missing.txt"), t_.Source("old/outdated.txt")}));
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.filesToCopy, 4);
    // The source sizes of the four files, 2 + 4 + 5 + 3, make 14 bytes; the target sizes play no
    // part.
    EXPECT_EQ(s.bytesToCopy, 2 + 4 + 5 + 3);
    EXPECT_TRUE(s.checkComplete);
    // The check leaves the current directory at the last directory it checked, "old/".
    EXPECT_EQ(t_.Run().CurrentDirectory(), t_.Source("old/"));
}

// The copies are queried directory by directory; every layout must find
// them where MapToTarget puts them.
TEST_F(FileCheckerTest, FindsTheCopiesInEveryLayout) {
    constexpr std::int64_t kTime = CopyTestRun::kBaseTime;
    // The same five sources serve every layout; "sub/deeper/missing.txt" never gets a copy.
    for (const char* relative : {"current.txt", "sub/current.txt", "sub/outdated.txt",
                                 "sub/deeper/missing.txt", "zz/current.txt"}) {
        t_.SourceFile(relative, "1", kTime);
    }
    t_.StartRun();
    for (const std::int32_t layout :
         {CBackupJob::kLayoutDriveDirectory, CBackupJob::kLayoutFullPath,
          CBackupJob::kLayoutBelowCommonRoot}) {
        SCOPED_TRACE(layout);
        TargetLayout targetLayout = TargetLayout::FromJob(t_.Job());
        targetLayout.subdirectories = layout;
        targetLayout.drivePrefix = "Drive_";
        // Each layout gets its own target folder, named by its number, so the copies placed for
        // one pass cannot satisfy another.
        const CTargetMapping mapping(targetLayout, t_.Target(std::to_string(layout) + "/"),
                                     t_.Source());
        // Places a copy where the mapping puts it, creating its directories, and sets its write
        // time so that the time alone decides the state.
        const auto copy = [&](std::string_view relative, std::int64_t time) {
            const CFileName path(mapping.MapToTarget(t_.Source(relative)));
            ASSERT_EQ(CreatePath(path.RootAndDirectory()), 0);
            std::ofstream(path.Path()) << "1";
            ASSERT_EQ(SetLastWriteTime(path.Path(), FileTime{time, 0}), 0);
        };
        copy("current.txt", kTime);
        copy("sub/current.txt", kTime);
        copy("sub/outdated.txt", kTime - 10);
        copy("zz/current.txt", kTime);

        // CheckFiles runs again on the same run for each layout and sets every state anew.
        CheckFiles(t_.Run(), mapping);

        EXPECT_EQ(StateOf("current.txt"), kUpToDate);
        EXPECT_EQ(StateOf("sub/current.txt"), kUpToDate);
        EXPECT_EQ(StateOf("sub/outdated.txt"), kOutdated);
        EXPECT_EQ(StateOf("sub/deeper/missing.txt"), kMissing);
        EXPECT_EQ(StateOf("zz/current.txt"), kUpToDate);
    }
}

// A file saved twice within one second, the copy made between the two.
TEST_F(FileCheckerTest, SeesARewriteWithinTheSecondOfTheCopy) {
    // The source's write time carries 0.1 s beyond the base second, and the backup copies it.
    const std::string source = t_.SourceFile("doc.txt", "first");
    ASSERT_EQ(SetLastWriteTime(source, FileTime{CopyTestRun::kBaseTime, 100'000'000}), 0);
    t_.Backup();
    ASSERT_EQ(test::ReadAll(t_.Target("doc.txt")), "first");

    t_.StartRun();
    t_.Check();
    // The copy holds the same fraction of a second, so the check finds it current.
    EXPECT_EQ(StateOf("doc.txt"), kUpToDate);

    t_.SourceFile("doc.txt", "again");
    // The rewrite moves the time to 0.6 s, still within the same second, and the check now finds
    // the copy outdated, so the fraction counts.
    ASSERT_EQ(SetLastWriteTime(source, FileTime{CopyTestRun::kBaseTime, 600'000'000}), 0);
    t_.StartRun();
    t_.Check();
    EXPECT_EQ(StateOf("doc.txt"), kOutdated);
    // The time step was measured on a file of its own, which is gone.
    std::vector<std::string> names;
    // Listing the target root shows only the copy; the check has left nothing else there.
    ASSERT_EQ(ListDirectory(t_.Target(),
                            [&names](const DirEntry& entry) {
                                names.push_back(entry.name);
                                return true;
                            }),
              0);
    EXPECT_EQ(names, std::vector<std::string>{"doc.txt"});
}

// The listener counts kDirectory posts, and a post goes out only when the current directory
// changes.
TEST_F(FileCheckerTest, PostsTheDirectoryOnlyWhenItChanges) {
    t_.SourceFile("a1.txt", "1");
    t_.SourceFile("a2.txt", "1");
    t_.SourceFile("sub/b1.txt", "1");
    t_.SourceFile("sub/b2.txt", "1");
    t_.StartRun();
    // Posts made during the scan in StartRun are taken out of the count.
    const int before = t_.Listener().Count(test::RecordingRunListener::Kind::kDirectory);
    t_.Check();
    // The scan left "sub/" as the current directory; the check goes to
    // "src/" and back to "sub/".
    EXPECT_EQ(t_.Listener().Count(test::RecordingRunListener::Kind::kDirectory) - before, 2);
}

TEST_F(FileCheckerTest, StoppedRunLeavesTheCheckIncomplete) {
    t_.SourceFile("a.txt", "1");
    t_.StartRun();
    // The stop is set before the check starts, so no file is classified: the copy list stays
    // empty, the states stay kUnknown and the check counts as incomplete.
    t_.Run().stop = true;
    t_.Check();
    EXPECT_TRUE(t_.Run().copyList.Empty());
    EXPECT_EQ(StateOf("a.txt"), kUnknown);
    EXPECT_FALSE(t_.Run().Statistics().checkComplete);
}

}  // namespace
}  // namespace vm
