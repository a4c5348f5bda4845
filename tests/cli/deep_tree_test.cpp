// End-to-end runs of the real vaultmoor-cli on a tree far deeper than the
// longest path the system takes in one piece: the scans, the copy, the
// folder phase and the cleanup must neither recurse nor hold a descriptor
// per level.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli_job_fixture.h"
#include "job/backup_job.h"
#include "support/deep_chain.h"

namespace vm::test {
namespace {

// Deep enough for paths far beyond PATH_MAX and more levels than
// descriptors under the lower limit below.
constexpr int kDepth = 3000;
// The levels that hold a file "f" (level 0 is src/ itself).
constexpr int kFileLevels[] = {0, 1, 1000, kDepth / 2, kDepth - 1};
constexpr int kChangedLevel = kDepth - 1;
constexpr int kDeletedLevel = kDepth / 2;
constexpr const char* kFileName = "f";

bool HasFile(int level) {
    return std::find(std::begin(kFileLevels), std::end(kFileLevels), level) !=
           std::end(kFileLevels);
}

// 0: the limit the test runs with.
class DeepTreeTest : public CliJobTest, public ::testing::WithParamInterface<rlim_t> {
protected:
    // The source chain with its files, each holding the level it lies in.
    bool MakeSourceTree() {
        return ForEachLevel(src_, kDepth, [](int fd, int level) {
            if (HasFile(level) &&
                !WriteFileAt(fd, kFileName, "level " + std::to_string(level), kSourceTime)) {
                return false;
            }
            return MakeNextLevel(fd, level, kDepth);
        });
    }

    // Runs `change(descriptor)` on the source level `level`.
    bool ChangeSourceLevel(int wanted, const std::function<bool(int fd)>& change) {
        return ForEachLevel(src_, wanted + 1,
                            [&](int fd, int level) { return level < wanted || change(fd); });
    }

    // Compares the source chain with its copy level by level: the same
    // entries, the same file contents and the same directory times (which
    // the folder phase gives the copies). Empty when they agree.
    std::string MirrorMismatch() {
        std::string mismatch;
        int target = open(Copy().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool walked = ForEachLevel(src_, kDepth, [&](int fd, int level) {
            const std::string where = "level " + std::to_string(level) + ": ";
            if (target < 0) {
                mismatch = where + "no copy";
                return false;
            }
            const std::vector<std::string> names = Listing(fd);
            const std::vector<std::string> copies = Listing(target);
            if (names != copies) {
                mismatch = where + Describe(names) + "copied as " + Describe(copies);
                return false;
            }
            for (const std::string& name : names) {
                if (name.back() != '/' &&
                    ReadFileAt(fd, name.c_str()) != ReadFileAt(target, name.c_str())) {
                    mismatch = where + name + " differs";
                    return false;
                }
            }
            struct stat source {};
            struct stat copy {};
            fstat(fd, &source);
            fstat(target, &copy);
            if (source.st_mtim.tv_sec != copy.st_mtim.tv_sec) {
                mismatch = where + "directory time differs";
                return false;
            }
            const int next =
                level + 1 < kDepth
                    ? openat(target, kChainLevel, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1;
            close(target);
            target = next;
            return true;
        });
        if (target >= 0)
            close(target);
        if (!walked && mismatch.empty())
            mismatch = "the source tree cannot be walked";
        return mismatch;
    }

    void RunOk(const std::vector<std::string>& args) {
        const DescriptorLimit limit(GetParam());
        EXPECT_TRUE(job_.Save(jobPath_, false));
        std::vector<std::string> arguments = args;
        arguments.push_back(jobPath_);
        CliProcess process(arguments, Environment());
        const CliResult result = process.Finish(std::chrono::minutes(5));
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    }
};

TEST_P(DeepTreeTest, BacksUpChangesAndCleansUpWithoutDepthLimit) {
    ASSERT_TRUE(MakeSourceTree());

    RunOk({"-b"});
    EXPECT_EQ(MirrorMismatch(), "");

    ASSERT_TRUE(ChangeSourceLevel(kChangedLevel, [](int fd) {
        return WriteFileAt(fd, kFileName, "changed", kSourceTime + 100);
    }));
    RunOk({"-b"});
    EXPECT_EQ(MirrorMismatch(), "");

    ASSERT_TRUE(
        ChangeSourceLevel(kDeletedLevel, [](int fd) { return unlinkat(fd, kFileName, 0) == 0; }));
    job_.cleanupFiles = CBackupJob::kCleanupDeletedFiles;
    job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    RunOk({"-b", "-c"});
    EXPECT_EQ(MirrorMismatch(), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, DeepTreeTest, ::testing::Values(rlim_t{0}, rlim_t{256}),
                         [](const ::testing::TestParamInfo<rlim_t>& param) {
                             return param.param == 0
                                        ? std::string("DefaultDescriptorLimit")
                                        : "DescriptorLimit" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace vm::test
