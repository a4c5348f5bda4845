// Cleanup of compressed jobs with the real vaultmoor-cli and 7-Zip: archives
// of directories that left the job, and the leftovers of cut-off updates.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "job/backup_job.h"
#include "seven_zip_cli.h"

namespace vm::test {
namespace {

namespace fs = std::filesystem;

class CompressedCleanupTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.compressionEnable = true;
        job_.compressionFormat = CBackupJob::kFormatZip;
        job_.compressionLevel = 1;
    }

    void RunOk(const std::vector<std::string>& args) {
        const CliResult result = Run(args);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    }

    // The files of the target but the logs.
    std::vector<std::string> TargetFiles() const {
        std::vector<std::string> files;
        for (const std::string& path : ListTree(dst_)) {
            if (!path.ends_with('/') && path.find("Nightly") == std::string::npos)
                files.push_back(path);
        }
        return files;
    }
};

struct LeftJobCase {
    const char* name;
    int granularity;         // 0: no directory level
    const char* archive;     // of the directory sub/, below the target
    const char* goneMember;  // the member of sub/gone.txt
    const char* keptMember;  // the member of sub/kept.txt
};

class CompressedLeftJobTest : public CompressedCleanupTest,
                              public ::testing::WithParamInterface<LeftJobCase> {};

// An archive of a directory that is excluded stays while its source directory exists, when only
// copies of deleted files are cleaned up; its members whose sources are gone go.
TEST_P(CompressedLeftJobTest, ArchiveOfAnExistingDirectoryStays) {
    const LeftJobCase& c = GetParam();
    job_.granularityEnable = c.granularity > 0;
    job_.granularity = std::max(c.granularity, 1);
    Source("top.txt", "top");
    Source("sub/kept.txt", "kept");
    Source("sub/gone.txt", "gone");
    ASSERT_NO_FATAL_FAILURE(RunOk({"-b"}));
    const std::string archive = dst_ + c.archive;
    ASSERT_EQ(MembersOf(archive), (std::set<std::string>{c.goneMember, c.keptMember}));

    fs::remove(src_ + "sub/gone.txt");
    job_.directories.AddExclude(src_ + "sub/");
    job_.cleanupFiles = CBackupJob::kCleanupDeletedFiles;
    ASSERT_NO_FATAL_FAILURE(RunOk({"-c"}));
    EXPECT_EQ(MembersOf(archive), std::set<std::string>{c.keptMember});
    const LogFile log = LatestLog();
    EXPECT_EQ(Value(log, "CleanupSummary", "DeletedFiles"), "1");
    EXPECT_EQ(Value(log, "CleanupSummary", "CleanupErrors"), "0");

    // Once every file of the job may go, so does the archive.
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    ASSERT_NO_FATAL_FAILURE(RunOk({"-c"}));
    EXPECT_FALSE(Exists(archive));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CompressedLeftJobTest,
    ::testing::Values(LeftJobCase{"OwnArchive", 0, "sub/-Files-.zip", "gone.txt", "kept.txt"},
                      LeftJobCase{"NamedArchive", 1, "sub.zip", "sub/gone.txt", "sub/kept.txt"}),
    [](const auto& param) { return std::string(param.param.name); });

// Leftovers of an update cut off at its worst moment: 7-Zip had removed the
// old archive and not yet renamed its new one. A cleanup-only run puts the
// old archive back and removes the rest; nothing is taken for a copy.
TEST_F(CompressedCleanupTest, CleanupOnlyRunRestoresAnArchiveFromItsLeftovers) {
    job_.granularityEnable = false;
    Source("a.txt", "alpha");
    Source("b.txt", "bravo");
    ASSERT_NO_FATAL_FAILURE(RunOk({"-b"}));
    const std::string archive = dst_ + "-Files-.zip";
    fs::rename(archive, dst_ + ".-Files-.zip.vmold");
    WriteFile(archive + ".tmp", "half an archive");

    for (const CBackupJob::CleanupFilesMode mode :
         {CBackupJob::kCleanupDeletedFiles, CBackupJob::kCleanupUnmatchedFiles}) {
        job_.cleanupFiles = mode;
        ASSERT_NO_FATAL_FAILURE(RunOk({"-c"}));
        EXPECT_EQ(TargetFiles(), std::vector<std::string>{"-Files-.zip"});
        EXPECT_EQ(MembersOf(archive), (std::set<std::string>{"a.txt", "b.txt"}));
        EXPECT_EQ(Value(LatestLog(), "CleanupSummary", "FilesToDelete"), "0");
    }
}

// The leftovers of an archive outside the run (its directory is excluded)
// are put right by the target scan, which meets them.
TEST_F(CompressedCleanupTest, TargetScanRestoresAnArchiveOutsideTheRun) {
    job_.granularityEnable = false;
    Source("top.txt", "top");
    Source("sub/a.txt", "alpha");
    ASSERT_NO_FATAL_FAILURE(RunOk({"-b"}));
    const std::string archive = dst_ + "sub/-Files-.zip";
    fs::rename(archive, dst_ + "sub/.-Files-.zip.vmold");
    WriteFile(archive + ".tmp1", "half an archive");

    job_.directories.AddExclude(src_ + "sub/");
    ASSERT_NO_FATAL_FAILURE(RunOk({"-c"}));
    EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"-Files-.zip", "sub/-Files-.zip"}));
    EXPECT_EQ(MembersOf(archive), std::set<std::string>{"a.txt"});
    EXPECT_EQ(Value(LatestLog(), "CleanupSummary", "FilesToDelete"), "0");
}

}  // namespace
}  // namespace vm::test
