// Times finer than a second: a copy carries its source's time only as
// finely as the place that holds it keeps times. A file rewritten within the
// second of its copy must be copied again, and a copy on a file system or in
// an archive with coarser times must not be copied again at every run.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "job/backup_job.h"
#include "support/image_loop_mount.h"

namespace vm::test {
namespace {

// How the job keeps its copies.
struct Store {
    const char* name;
    bool compressed;
    int format;
};

void PrintTo(const Store& store, std::ostream* out) {
    *out << store.name;
}

const Store kPlain{"Plain", false, CBackupJob::kFormatZip};
const Store kSevenZip{"SevenZip", true, CBackupJob::kFormat7z};
const Store kZip{"Zip", true, CBackupJob::kFormatZip};

// Source files with times off whole seconds, odd and even ones.
struct TimedFile {
    const char* name;
    long offset;  // seconds after kSourceTime
    long nanoseconds;
};

constexpr TimedFile kTimedFiles[] = {
    {"whole.txt", 0, 0},
    {"odd_late.txt", 1, 999'999'999},
    {"even_early.txt", 2, 1},
    {"odd_mid.txt", 3, 500'000'000},
    {"sub/fine.txt", 5, 123'456'789},
};

class SubSecondTest : public CliJobTest {
protected:
    void Use(const Store& store) {
        job_.compressionEnable = store.compressed;
        job_.compressionFormat = store.format;
        job_.compressionLevel = 1;
        job_.granularityEnable = false;
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    }

    void TimedSources() {
        for (const TimedFile& f : kTimedFiles) {
            const std::string path = Source(f.name, f.name);
            SetTime(path, kSourceTime + f.offset, f.nanoseconds);
        }
    }

    // Runs a backup and returns how many files it found to copy.
    std::string Backup() {
        const CliResult result = Run({"-b"});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        return Value(LatestLog(), "BackupSummary", "FilesToCopy").value_or("?");
    }
};

// What 7-Zip extracts of `member` from `archive`.
std::string MemberContent(const std::string& archive, const std::string& member) {
    const std::string command = "7zz e -so '" + archive + "' '" + member + "' 2>/dev/null";
    std::string content;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            content.append(buffer, got);
        pclose(pipe);
    }
    return content;
}

class SubSecondStoreTest : public SubSecondTest, public ::testing::WithParamInterface<Store> {};

TEST_P(SubSecondStoreTest, RunWithNothingChangedCopiesNothing) {
    Use(GetParam());
    TimedSources();
    EXPECT_EQ(Backup(), "5");
    EXPECT_EQ(Backup(), "0");
    EXPECT_EQ(Backup(), "0");
}

INSTANTIATE_TEST_SUITE_P(Stores, SubSecondStoreTest, ::testing::Values(kPlain, kSevenZip, kZip),
                         [](const auto& test) { return std::string(test.param.name); });

// The same size and the same second, only later within it: what a program
// that saves twice in a second leaves behind.
class SameSecondRewriteTest : public SubSecondTest, public ::testing::WithParamInterface<Store> {};

TEST_P(SameSecondRewriteTest, RewriteWithinTheSecondOfTheCopyIsCopiedAgain) {
    Use(GetParam());
    const std::string source = Source("doc.txt", "first");
    SetTime(source, kSourceTime, 100'000'000);
    EXPECT_EQ(Backup(), "1");

    WriteFile(source, "again");
    SetTime(source, kSourceTime, 600'000'000);
    EXPECT_EQ(Backup(), "1");
    if (GetParam().compressed)
        EXPECT_EQ(MemberContent(dst_ + "-Files-.7z", "doc.txt"), "again");
    else
        EXPECT_EQ(ReadFile(Copy("doc.txt")), "again");
    EXPECT_EQ(Backup(), "0");
}

INSTANTIATE_TEST_SUITE_P(Stores, SameSecondRewriteTest, ::testing::Values(kPlain, kSevenZip),
                         [](const auto& test) { return std::string(test.param.name); });

// A target on a file system that keeps coarser times than the source's.
struct CoarseFileSystem {
    const char* name;
    const char* makeFileSystem;
};

void PrintTo(const CoarseFileSystem& fs, std::ostream* out) {
    *out << fs.name;
}

class CoarseTargetTest : public SubSecondTest,
                         public ::testing::WithParamInterface<CoarseFileSystem> {};

TEST_P(CoarseTargetTest, CopiesOnACoarseFileSystemAreNotCopiedAgain) {
    ImageLoopMount target;
    const std::string why =
        target.Mount(tree_.Root() + "target.img", dst_, GetParam().makeFileSystem);
    if (!why.empty())
        GTEST_SKIP() << why;
    Use(kPlain);
    TimedSources();
    EXPECT_EQ(Backup(), "5");
    EXPECT_EQ(Backup(), "0");
    EXPECT_EQ(ReadFile(Copy("sub/fine.txt")), "sub/fine.txt");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CoarseTargetTest,
                         ::testing::Values(CoarseFileSystem{"Fat2Seconds", "mkfs.vfat"},
                                           CoarseFileSystem{"Ext4WholeSeconds",
                                                            "mkfs.ext4 -q -I 128"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vm::test
