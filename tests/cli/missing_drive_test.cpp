// A fixed-path target on an external disk that is not attached: the run
// must not fill the disk that holds the empty mount point.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "support/image_loop_mount.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class MissingDriveTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        disk_ = tree_.Root() + "media/disk";
        label_ = "VMDISK" + std::to_string(getpid() % 100000);
        job_.targetFixedPath = disk_ + "/backup/";
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = tree_.Dir("logs");
        Source("a.txt", "content");
    }

    std::string Mount() {
        return disk.Mount(tree_.Root() + "disk.img", disk_, "mkfs.ext4 -q -L " + label_);
    }

    ImageLoopMount disk;
    std::string disk_;  // the usual mount point, without a trailing '/'
    std::string label_;
};

TEST_F(MissingDriveTest, RunWithoutItsDiskEndsWith3AndWritesNothing) {
    if (const std::string why = Mount(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);
    ASSERT_TRUE(Exists(disk_ + "/backup/" + PathBelowRoot(src_) + "a.txt"));
    ASSERT_TRUE(disk.Unmount());
    ASSERT_TRUE(ListTree(disk_).empty());

    const CliResult missing = Run({"-b"});
    EXPECT_EQ(missing.exitCode, kResultTargetDriveNotFound);
    EXPECT_THAT(missing.err, HasSubstr(label_));
    EXPECT_THAT(missing.err, HasSubstr(disk_ + "/"));
    EXPECT_THAT(missing.err, HasSubstr("--target-moved"));
    EXPECT_TRUE(ListTree(disk_).empty()) << "written below the mount point";
    const LogFile log = ReadLog(NewestLog(job_.logFixedPath, "Nightly"));
    EXPECT_EQ(Value(log, "JobSummary", "BackupResult"), "3");
    EXPECT_THAT(log.bytes, HasSubstr(label_));
    // A cleanup run is no different.
    EXPECT_EQ(Run({"-c"}).exitCode, kResultTargetDriveNotFound);
    EXPECT_TRUE(ListTree(disk_).empty());

    // The disk is back: the run goes on.
    ASSERT_EQ(Mount(), "");
    EXPECT_EQ(Run({"-b"}).exitCode, kResultNoError);
}

TEST_F(MissingDriveTest, TargetMovedOnPurposeIsConfirmedOnce) {
    if (const std::string why = Mount(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);
    ASSERT_TRUE(disk.Unmount());
    ASSERT_EQ(Run({"-b"}).exitCode, kResultTargetDriveNotFound);

    const CliResult moved = Run({"-b", "--target-moved"});
    EXPECT_EQ(moved.exitCode, kResultNoError) << moved.err;
    EXPECT_TRUE(Exists(disk_ + "/backup/" + PathBelowRoot(src_) + "a.txt"));
    // The drive below is expected from now on.
    EXPECT_EQ(Run({"-b"}).exitCode, kResultNoError);
    const std::string memory = ReadFile(config_ + "Vaultmoor/TargetDrives.ini");
    EXPECT_THAT(memory, Not(HasSubstr(label_)));
    EXPECT_THAT(memory, HasSubstr("MountPoint="));
}

}  // namespace
}  // namespace vm::test
