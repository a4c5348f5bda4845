// A target that is, contains or lies inside a source directory, and the
// targets no backup may use: the run must never touch an original file.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "cli_test_support.h"

namespace vm::test {
namespace {

constexpr int kExitOverlap = 8;
constexpr int kExitNotAllowed = 9;
constexpr int kExitInvalidPath = 10;

class TargetOverlapTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        // The strictest cleanup, which deletes whatever has no counterpart.
        job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
        job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
        logs_ = tree_.Dir("logs");
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = logs_;
        Source("a.txt", "original a");
        Source("sub/b.txt", "original b");
        Source("skipped/c.txt", "excluded c");
        job_.directories.AddExclude(src_ + NativePath("skipped/"));
    }

    // Runs with a home directory outside the test tree, so that the tree's
    // directories are no parents of it.
    CliResult RunAway(std::vector<std::string> args) {
        EXPECT_TRUE(job_.Save(jobPath_, false));
        args.push_back(jobPath_);
        return RunCli(args,
                      {"XDG_CONFIG_HOME=" + config_, "HOME=/nonexistent-home", "LC_ALL=C.UTF-8"});
    }

    std::vector<std::string> Notes() const {
        const std::string path = NewestLog(logs_, "Nightly");
        return path.empty() ? std::vector<std::string>() : SectionLines(ReadLog(path), "Notes");
    }

    std::string logs_;
};

struct OverlapCase {
    const char* name;
    int layout;
    // The target, relative to the test tree ("src/" is the include
    // directory).
    const char* target;
};

class TargetOverlapCaseTest : public TargetOverlapTest,
                              public ::testing::WithParamInterface<OverlapCase> {};

// Every shape of a target at or above the source, in every layout and
// written every way: refused before anything is copied or deleted.
TEST_P(TargetOverlapCaseTest, IsRefusedAndTouchesNothing) {
    const OverlapCase& c = GetParam();
#ifdef _WIN32
    if (std::string_view(c.target).starts_with("link"))
        GTEST_SKIP() << "symbolic links to directories";
#else
    ASSERT_EQ(symlink((tree_.Root() + "src").c_str(), (tree_.Root() + "link").c_str()), 0);
#endif
    job_.subdirectories = c.layout;
    job_.targetFixedPath = tree_.Root() + NativePath(c.target);
    const auto before = Contents(src_);

    const CliResult result = RunAway({"-b", "-c"});

    EXPECT_EQ(result.exitCode, kExitOverlap) << result.out << result.err;
    EXPECT_NE(result.err.find("Target overlaps the source"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(src_), std::string::npos) << result.err;
    EXPECT_EQ(Contents(src_), before);
    const std::vector<std::string> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(src_), std::string::npos) << notes[0];
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TargetOverlapCaseTest,
    ::testing::Values(OverlapCase{"EqualDrive", 0, "src/"}, OverlapCase{"EqualFull", 1, "src/"},
                      OverlapCase{"EqualCommon", 2, "src/"}, OverlapCase{"AboveDrive", 0, ""},
                      OverlapCase{"AboveFull", 1, ""}, OverlapCase{"AboveCommon", 2, ""},
                      OverlapCase{"ThroughLink", 2, "link/"}, OverlapCase{"Dots", 2, "src/sub/../"},
                      OverlapCase{"DotsAndDoubledSeparators", 2, "src/sub/..//./"},
                      OverlapCase{"NoTrailingSeparator", 1, "src"}),
    [](const ::testing::TestParamInfo<OverlapCase>& param) { return param.param.name; });

TEST_F(TargetOverlapTest, CompressedJobIsRefusedToo) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build finds no 7-Zip here, which a compressed job needs first";
#endif
    job_.compressionEnable = true;
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job_.targetFixedPath = src_;
    const auto before = Contents(src_);
    const CliResult result = Run({"-b", "-c"});
    EXPECT_EQ(result.exitCode, kExitOverlap) << result.out << result.err;
    EXPECT_EQ(Contents(src_), before);
}

// A target inside the source is left out of the scan: the backup never
// holds the previous backup a level deeper, and says so in its log.
TEST_F(TargetOverlapTest, TargetInsideSourceIsLeftOutOfTheScan) {
#ifdef _WIN32
    // Without the case through a symbolic link to a directory.
    for (const bool throughLink : {false}) {
#else
    for (const bool throughLink : {false, true}) {
#endif
        SCOPED_TRACE(throughLink ? "through a link" : "as a directory");
        const std::string inside = tree_.Dir(throughLink ? "src/viaLink" : "src/backup");
        if (throughLink) {
#ifndef _WIN32
            ASSERT_EQ(symlink(inside.c_str(), (tree_.Root() + "outerLink").c_str()), 0);
#endif
            job_.targetFixedPath = tree_.Root() + "outerLink/";
        } else {
            job_.targetFixedPath = inside;
        }
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.logTarget = CBackupJob::kLogTargetDirectory;
        for (int run = 0; run < 2; ++run) {
            const CliResult result = Run({"-b", "-c"});
            ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        }
        EXPECT_EQ(ReadFile(inside + "a.txt"), "original a");
        EXPECT_EQ(ReadFile(inside + NativePath("sub/b.txt")), "original b");
        EXPECT_FALSE(Exists(inside + "backup")) << "the backup holds itself";
        EXPECT_FALSE(Exists(inside + "viaLink"));
        const std::string log = NewestLog(inside, "Nightly");
        const std::vector<std::string> notes = SectionLines(ReadLog(log), "Notes");
        ASSERT_EQ(notes.size(), 1u) << ReadFile(log);
        EXPECT_NE(notes[0].find("is left out of the backup"), std::string::npos) << notes[0];
        EXPECT_EQ(ReadFile(src_ + "a.txt"), "original a");
        std::filesystem::remove_all(Utf8Path(inside));
    }
}

TEST_F(TargetOverlapTest, LogDirectoryInsideSourceIsLeftOut) {
    job_.logFixedPath = tree_.Dir("src/logs");
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Run({"-b"}).exitCode, 0);
    EXPECT_FALSE(Exists(Copy("logs")));
    const std::vector<std::string> notes =
        SectionLines(ReadLog(NewestLog(src_ + NativePath("logs/"), "Nightly")), "Notes");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("The log directory"), std::string::npos) << notes[0];
}

#ifdef _WIN32
// "C:", the drive Windows runs from.
std::string SystemDrive() {
    const char* drive = std::getenv("SystemDrive");
    return drive != nullptr && *drive != '\0' ? drive : "C:";
}
#endif

// The file system root, the home directory with the directories above it,
// and the system's own directories: refused, and nothing is created there.
TEST_F(TargetOverlapTest, RefusedTargets) {
    const std::string home = tree_.Dir("home/user");
    struct Refused {
        std::string target;
        bool created;  // the test itself made it, so it may exist after
    };
#ifdef _WIN32
    // The system drive's root and Windows' own directories, as Wine and
    // Windows name them.
    const std::string drive = SystemDrive();
    const std::vector<Refused> targets = {
        {drive + "\\", true},
        {home, true},
        {tree_.Root() + "home\\", true},
        {drive + "\\Windows\\", true},
        {drive + "\\windows\\system32", true},
        {drive + "\\Program Files\\", true},
        {drive + "\\Users\\", true},
        {drive + "\\Windows\\vaultmoor-test-target\\", false},
        // Written with "..".
        {home + "Backups\\..\\", true},
        {home + "..\\", true},
        {drive + "\\Users\\..\\Windows\\", true},
    };
    const std::vector<std::string> environment = {"USERPROFILE=" + home};
#else
    const std::vector<Refused> targets = {
        {"/", true},        {home, true},     {tree_.Root() + "home/", true},
        {"/usr/", true},    {"/etc", true},   {"/tmp/", true},
        {"/var/", true},    {"/home/", true}, {"/usr/local/vaultmoor-test-target/", false},
        {"/boot/x/", false}};
    const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config_, "HOME=" + home};
#endif
    for (const Refused& refused : targets) {
        SCOPED_TRACE(refused.target);
        job_.targetFixedPath = refused.target;
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.logTarget = CBackupJob::kLogTargetDirectory;
        const std::string unique = "vaultmoor-refused-" + std::to_string(getpid()) + ".txt";
        Source(unique);
        ASSERT_TRUE(job_.Save(jobPath_, false));
        CliProcess process({"-b", jobPath_}, environment);
        const CliResult result = process.Finish();
        EXPECT_EQ(result.exitCode, kExitNotAllowed) << result.out << result.err;
        EXPECT_NE(result.err.find("Target directory not allowed"), std::string::npos);
        std::string root = refused.target;
        if (root.back() != kSeparator)
            root += kSeparator;
        EXPECT_FALSE(Exists(root + unique));
        if (!refused.created) {
            EXPECT_FALSE(Exists(root));
        }
        std::remove((src_ + unique).c_str());
    }
}

// A directory of one's own below a shared root is a fine target.
TEST_F(TargetOverlapTest, OwnDirectoryBelowHomeIsAllowed) {
    const std::string home = tree_.Dir("home/user");
    job_.targetFixedPath = tree_.Dir("home/user/Backups");
    ASSERT_TRUE(job_.Save(jobPath_, false));
    CliProcess process({"-b", jobPath_},
                       {"XDG_CONFIG_HOME=" + config_, "HOME=" + home, "USERPROFILE=" + home});
    EXPECT_EQ(process.Finish().exitCode, 0);
}

TEST_F(TargetOverlapTest, InvalidPathsNameTheirCause) {
    struct Case {
        const char* name;
        std::vector<std::string> includes;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no include", {}, "no directories to back up"},
        {"relative include", {"data/src/"}, "is not a full path"},
        {"NUL in include", {src_ + std::string("a\0b/", 4)}, "NUL character"},
    };
    job_.targetFixedPath = dst_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job_.directories = CDirectoryList();
        for (const std::string& include : c.includes)
            job_.directories.AddInclude(include);
        const CliResult result = Run({"-b", "-c"});
        EXPECT_EQ(result.exitCode, kExitInvalidPath) << result.out << result.err;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_TRUE(ListTree(dst_).empty());
    }
}

}  // namespace
}  // namespace vm::test
