// The walks of the engine on a tree 30 000 levels deep, under a descriptor
// limit far below the depth: the source scan, the target scan, the deletion
// and the folder phase neither recurse nor hold a descriptor per level.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "copy_test_run.h"
#include "engine/file_deleter.h"
#include "engine/target_scanner.h"
#include "support/deep_chain.h"

namespace vm::test {
namespace {

constexpr int kDepth = 30000;
constexpr int kLowerLimit = 256;
constexpr const char* kFileName = "f";
// The levels whose source directory holds a file, and the one where only
// the target holds one (a copy whose source is gone).
constexpr int kFileLevels[] = {0, 7000, kDepth - 1};
constexpr int kOrphanLevel = kDepth - 2;

bool HasFile(int level) {
    return std::find(std::begin(kFileLevels), std::end(kFileLevels), level) !=
           std::end(kFileLevels);
}

// Source and target chains as a backup left them, but for a copy in the
// target whose source was deleted since, and the target's directories with
// other times than their sources.
bool MakeTrees(const std::string& source, const std::string& target) {
    const bool sourceMade = ForEachLevel(source, kDepth, [](int fd, int level) {
        if (HasFile(level) && !WriteFileAt(fd, kFileName, "f", CopyTestRun::kBaseTime))
            return false;
        return MakeNextLevel(fd, level, kDepth);
    });
    const bool targetMade = ForEachLevel(target, kDepth, [](int fd, int level) {
        if ((HasFile(level) || level == kOrphanLevel) &&
            !WriteFileAt(fd, kFileName, "f", CopyTestRun::kBaseTime)) {
            return false;
        }
        return MakeNextLevel(fd, level, kDepth);
    });
    return sourceMade && targetMade;
}

// The first level whose source and target directories differ in their
// entries or times; -1 when none does.
int FirstDifferentLevel(const std::string& source, const std::string& target) {
    int differs = -1;
    int copy = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ForEachLevel(source, kDepth, [&](int fd, int level) {
        struct stat sourceInfo {};
        struct stat copyInfo {};
        // The target root (level 0) is no copy of the source directory.
        if (copy < 0 || Listing(fd) != Listing(copy) || fstat(fd, &sourceInfo) != 0 ||
            fstat(copy, &copyInfo) != 0 ||
            (level > 0 && sourceInfo.st_mtim.tv_sec != copyInfo.st_mtim.tv_sec)) {
            differs = level;
            return false;
        }
        const int next = openat(copy, kChainLevel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(copy);
        copy = next;
        return true;
    });
    if (copy >= 0)
        close(copy);
    return differs;
}

TEST(DeepTreeWalkTest, ScansCleansUpAndSetsFolderTimesThirtyThousandLevelsDeep) {
    CopyTestRun backup;
    ASSERT_TRUE(backup.Ok());
    const std::string target = backup.TargetDir("");
    ASSERT_TRUE(MakeTrees(backup.Source(), target));
    backup.Job().cleanupFiles = CBackupJob::kCleanupDeletedFiles;
    backup.Job().cleanupDirectories = CBackupJob::kCleanupFromTarget;
    const DescriptorLimit limit(kLowerLimit);

    backup.StartRun();
    RunState& run = backup.Run();
    EXPECT_TRUE(run.accessErrorList.Empty());
    ASSERT_EQ(run.backupSet.Size(), static_cast<std::ptrdiff_t>(std::size(kFileLevels)));
    // src/ and every level below it, in path order.
    const std::ptrdiff_t deepest = run.folderList.Find(backup.Source());
    ASSERT_GE(deepest, 0);
    EXPECT_EQ(run.folderList.Size() - deepest, kDepth);
    const std::size_t deepestSize = backup.Source().size() + 2 * (kDepth - 1);
    EXPECT_EQ(run.folderList[run.folderList.Size() - 1].Path.size(), deepestSize);
    EXPECT_EQ(run.backupSet[0].Path.size(), deepestSize + 1);

    ScanTarget(run, backup.Mapping());
    ASSERT_EQ(run.deleteList.Size(), 1);
    EXPECT_EQ(run.deleteList[0].Path.size(), target.size() + 2 * kOrphanLevel + 1);
    EXPECT_EQ(run.dirDeleteList.Size(), 0);

    DeleteFiles(run);
    EXPECT_EQ(run.deleteList[0].Result, 0);
    EXPECT_EQ(run.Statistics().deletedFiles, 1);

    backup.Folders();
    EXPECT_EQ(FirstDifferentLevel(backup.Source(), target), -1);
}

}  // namespace
}  // namespace vm::test
