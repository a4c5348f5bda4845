// Job files written by hand: directories without their final separator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/backup_job.h"
#include "platform/path_style.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

std::vector<std::string> Entries(const CSortedStringArray& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(HandWrittenJobTest, DirectoriesWithoutTheFinalSeparatorAreCompleted) {
    if (PathStyle::Native().driveLetters)
        GTEST_SKIP() << "the job holds POSIX paths, which Windows completes with a backslash";
    TempDir temp("vm_hand_");
    const std::string path = temp.Write("hand.vmj",
                                        "\xEF\xBB\xBF"
                                        "[IncludeDirectories]\r\n"
                                        "Dir_0=/data/src\r\n"
                                        "Dir_1=/data/other/\r\n"
                                        "Dir_2=/data//twice\r\n"
                                        "Dir_3=/data/dot/.\r\n"
                                        "[ExcludeDirectories]\r\n"
                                        "Dir_0=/data/src/cache\r\n"
                                        "[DirFilter_0]\r\n"
                                        "Directory=/data/src\r\n"
                                        "FilterSelect=1\r\n");
    CBackupJob job;
    ASSERT_TRUE(job.Load(path));
    // Only the missing separator is added; the rest stays as written.
    EXPECT_EQ(
        Entries(job.directories.Includes()),
        (std::vector<std::string>{"/data//twice/", "/data/dot/./", "/data/other/", "/data/src/"}));
    EXPECT_EQ(Entries(job.directories.Excludes()), std::vector<std::string>{"/data/src/cache/"});
    EXPECT_EQ(job.dirFilters.size(), 1u);
    EXPECT_NE(job.dirFilters.Find("/data/src/"), nullptr);

    // /data/src selects what lies below it, and nothing that merely starts
    // with its name.
    EXPECT_TRUE(job.directories.IsSelected("/data/src/"));
    EXPECT_TRUE(job.directories.IsSelected("/data/src/deep/"));
    EXPECT_FALSE(job.directories.IsSelected("/data/srca/"));
    EXPECT_FALSE(job.directories.IsSelected("/data/src/cache/"));

    // Saved and loaded again, nothing changes any more.
    ASSERT_TRUE(job.Save(path, false));
    CBackupJob again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_TRUE(again == job);
}

}  // namespace
}  // namespace vm
