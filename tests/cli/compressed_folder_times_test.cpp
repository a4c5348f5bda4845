// The target folders that hold archives get their source folders' times in
// the layout below the common directory too, where the archive levels begin
// below the common directory's own levels.

#include <gtest/gtest.h>

#include <string>

#include "cli_job_fixture.h"
#include "job/backup_job.h"

namespace vm::test {
namespace {

struct FolderTimesCase {
    const char* name;
    int format;
    int granularity;
};

class CompressedFolderTimesTest : public CliJobTest,
                                  public ::testing::WithParamInterface<FolderTimesCase> {};

TEST_P(CompressedFolderTimesTest, FoldersHoldingArchivesGetTheirSourcesTimes) {
    const FolderTimesCase& c = GetParam();
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job_.compressionEnable = true;
    job_.compressionLevel = 1;
    job_.compressionFormat = c.format;
    job_.granularityEnable = true;
    job_.granularity = c.granularity;
    Source("a/b/c/x.txt", "x");
    Source("a/y.txt", "y");
    // The folders' times, set after their contents were written.
    SetTime(src_ + "a/b/c", kSourceTime + 3000);
    SetTime(src_ + "a/b", kSourceTime + 2000);
    SetTime(src_ + "a", kSourceTime + 1000);

    const CliResult result = Run({"-b"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string extension = c.format == CBackupJob::kFormat7z ? ".7z" : ".zip";

    // Directory level g below the common directory src/: the folders less
    // than g levels below it hold archives, the deeper ones exist only
    // inside them.
    const struct {
        const char* folder;
        int levels;  // below src/
        std::time_t time;
    } folders[] = {{"a/", 1, kSourceTime + 1000}, {"a/b/", 2, kSourceTime + 2000}};
    for (const auto& folder : folders) {
        if (folder.levels >= c.granularity) {
            EXPECT_FALSE(Exists(dst_ + folder.folder)) << folder.folder;
            continue;
        }
        ASSERT_TRUE(Exists(dst_ + folder.folder)) << folder.folder;
        EXPECT_EQ(TimeOf(dst_ + folder.folder), folder.time) << folder.folder;
    }
    EXPECT_TRUE(Exists(dst_ + "a/-Files-" + extension) || c.granularity == 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, CompressedFolderTimesTest,
                         ::testing::Values(FolderTimesCase{"ZipLevel2", CBackupJob::kFormatZip, 2},
                                           FolderTimesCase{"SevenZipLevel3", CBackupJob::kFormat7z,
                                                           3},
                                           FolderTimesCase{"ZipLevel1", CBackupJob::kFormatZip, 1}),
                         [](const ::testing::TestParamInfo<FolderTimesCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vm::test
