// Targets and include directories that overlap only through a bind mount
// of a subdirectory: the paths lead to different places, the file system
// holds one tree. The run must refuse before it touches an original file.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "cli_test_support.h"
#include "support/scoped_bind_mount.h"

namespace vm::test {
namespace {

constexpr int kExitOverlap = 8;

struct BindCase {
    const char* name;
    // Below the test tree: the directory mounted, and where.
    const char* mounted;
    const char* mountPoint;
    const char* target;
    const char* include;
    // Where the copy of src/sub/b.txt lands; none for a refused run.
    const char* copy;
};

void PrintTo(const BindCase& c, std::ostream* out) {
    *out << c.name;
}

class BindMountOverlapTest : public CliJobTest, public ::testing::WithParamInterface<BindCase> {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        // The strictest cleanup, which deletes whatever has no counterpart.
        job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
        job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = tree_.Dir("logs");
        Source("a.txt", "original a");
        Source("sub/b.txt", "original b");
        Source("sub/skipped/c.txt", "excluded c");
        tree_.Dir("src/view");
        job_.directories.AddExclude(src_ + "sub/skipped/");
        WriteFile(dst_ + "data/d.txt", "target's own d");
        tree_.Dir("dst/sub");
        tree_.Dir("mnt");
        WriteFile(tree_.Dir("elsewhere") + "e.txt", "elsewhere e");
    }

    // Everything below the test tree but the logs, the jobs and the
    // settings the run writes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const char* dir : {"src/", "dst/", "elsewhere/"}) {
            for (const auto& [name, content] : Contents(tree_.Root() + dir))
                files[dir + name] = content;
        }
        return files;
    }
};

TEST_P(BindMountOverlapTest, RefusedBeforeAnythingIsWrittenOrDeleted) {
    const BindCase& c = GetParam();
    const ScopedBindMount mount(tree_.Root() + c.mounted, tree_.Root() + c.mountPoint);
    if (!mount.Mounted())
        GTEST_SKIP() << "bind mounts need root: " << std::strerror(mount.Error());
    job_.targetFixedPath = tree_.Root() + c.target;
    job_.directories = CDirectoryList();
    job_.directories.AddInclude(tree_.Root() + c.include);
    job_.directories.AddExclude(src_ + "sub/skipped/");
    const auto before = Files();

    const CliResult result = Run({"-b", "-c"});

    if (c.copy == nullptr) {
        ASSERT_EQ(result.exitCode, kExitOverlap) << result.out << result.err;
        EXPECT_NE(result.err.find("Target overlaps the source"), std::string::npos) << result.err;
        EXPECT_EQ(Files(), before);
        return;
    }
    // A mount that leads nowhere near the other side changes nothing: the
    // originals stay, the copies arrive.
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(src_ + "a.txt"), "original a");
    EXPECT_EQ(ReadFile(src_ + "sub/b.txt"), "original b");
    EXPECT_EQ(ReadFile(src_ + "sub/skipped/c.txt"), "excluded c");
    EXPECT_EQ(ReadFile(tree_.Root() + c.copy), "original b");
    EXPECT_FALSE(Exists(tree_.Root() + "elsewhere/view")) << "the backup holds itself";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BindMountOverlapTest,
    ::testing::Values(
        // A source subdirectory mounted elsewhere and chosen as the target:
        // its copies would land in the source, the cleanup would delete the
        // originals there.
        BindCase{"SourceSubdirectoryAsTarget", "src/sub/", "mnt/", "mnt/", "src/", nullptr},
        // The same mount inside the source: the scan leaves out the mount
        // point but meets the subdirectory itself.
        BindCase{"SourceSubdirectoryMountedInsideSourceAsTarget", "src/sub/", "src/view/",
                 "src/view/", "src/", nullptr},
        // A directory of the target mounted elsewhere and chosen as the
        // include directory: its files would be taken for copies without a
        // source.
        BindCase{"TargetSubdirectoryAsInclude", "dst/data/", "mnt/", "dst/", "mnt/", nullptr},
        // A source mounted inside the target: the cleanup would walk into it.
        BindCase{"SourceSubdirectoryMountedInsideTarget", "src/sub/", "dst/data/", "dst/", "src/",
                 nullptr},
        // The target mounted inside the source: the scan would meet the
        // copies.
        BindCase{"TargetMountedInsideSource", "dst/", "src/view/", "dst/", "src/", nullptr},
        // Unrelated directories mounted inside the source or the target.
        BindCase{"UnrelatedDirectoryMountedInsideSourceAsTarget", "elsewhere/", "src/view/",
                 "src/view/", "src/", "elsewhere/sub/b.txt"},
        BindCase{"UnrelatedDirectoryMountedInsideTarget", "elsewhere/", "dst/sub/", "dst/", "src/",
                 "elsewhere/b.txt"}),
    [](const ::testing::TestParamInfo<BindCase>& param) { return param.param.name; });

}  // namespace
}  // namespace vm::test
