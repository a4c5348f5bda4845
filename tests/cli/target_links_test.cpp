// Nothing a user can plant in the target, nor any name the job adds to
// target paths, lets a backup write outside the target.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "job/backup_job.h"

namespace vm::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// The job's target is open to everybody, and the program runs as "nobody",
// as on a shared backup disk; "outside/" and the file in it could be
// changed by that user, so only the program keeps them as they are.
class SharedTargetTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        std::string why;
        const std::optional<CliUser> user = UnprivilegedUser(Environment(), why);
        if (!user)
            GTEST_SKIP() << why;
        user_ = *user;
        outside_ = tree_.Dir("outside");
        victim_ = WriteFile(outside_ + "victim.txt", "victim");
        for (const std::string& dir : {tree_.Root(), dst_, config_, tree_.Dir("jobs"), outside_})
            chmod(dir.c_str(), 0777);
        chmod(victim_.c_str(), 0666);
    }

    CliResult RunUnprivileged() {
        EXPECT_TRUE(job_.Save(jobPath_, false));
        CliProcess process({"-b", jobPath_}, Environment(), user_);
        return process.Finish();
    }

    void ExpectOutsideUntouched() const {
        EXPECT_EQ(ListTree(outside_), std::vector<std::string>{"victim.txt"});
        EXPECT_EQ(ReadFile(victim_), "victim");
    }

    CliUser user_{};
    std::string outside_;
    std::string victim_;
};

TEST_F(SharedTargetTest, LinkPlantedBeforeTheFirstBackupIsReplacedNotFollowed) {
    Source("a.txt", "alpha");
    Source("sub/b.txt", "beta");
    // The first level of the copies' path in the target leads outside.
    const std::string first = dst_ + src_.substr(1, src_.find('/', 1));
    ASSERT_EQ(symlink(outside_.c_str(), first.substr(0, first.size() - 1).c_str()), 0);

    const CliResult result = RunUnprivileged();
    EXPECT_EQ(result.exitCode, kResultNoError) << result.err;
    ExpectOutsideUntouched();
    EXPECT_TRUE(S_ISDIR(StatOf(first.substr(0, first.size() - 1)).st_mode));
    EXPECT_EQ(ReadFile(Copy("a.txt")), "alpha");
    EXPECT_EQ(ReadFile(Copy("sub/b.txt")), "beta");
}

TEST_F(SharedTargetTest, LinksPlantedBetweenBackupsAreReplacedNotFollowed) {
    Source("a.txt", "alpha");
    Source("sub/b.txt", "beta");
    Source("sub/deeper/c.txt", "gamma");
    ASSERT_EQ(RunUnprivileged().exitCode, kResultNoError);

    // A copied folder and a copy become links out of the target, and the
    // sources change, so that the next run writes through both places.
    fs::remove_all(Copy("sub"));
    ASSERT_EQ(symlink(outside_.c_str(), Copy("sub").c_str()), 0);
    fs::remove(Copy("a.txt"));
    ASSERT_EQ(symlink(victim_.c_str(), Copy("a.txt").c_str()), 0);
    Source("a.txt", "alpha 2", kSourceTime + 10);
    Source("sub/b.txt", "beta 2", kSourceTime + 10);

    const CliResult result = RunUnprivileged();
    EXPECT_EQ(result.exitCode, kResultNoError) << result.err;
    ExpectOutsideUntouched();
    EXPECT_TRUE(S_ISREG(StatOf(Copy("a.txt")).st_mode));
    EXPECT_EQ(ReadFile(Copy("a.txt")), "alpha 2");
    EXPECT_TRUE(S_ISDIR(StatOf(Copy("sub")).st_mode));
    EXPECT_EQ(ReadFile(Copy("sub/b.txt")), "beta 2");
    EXPECT_EQ(ReadFile(Copy("sub/deeper/c.txt")), "gamma");
}

#endif

// --- Names the job adds to target paths -----------------------------------------------

class TargetNamesTest : public CliJobTest {};

TEST_F(TargetNamesTest, DrivePrefixThatLeavesTheTargetFallsBackToItsDefault) {
    Source("a.txt", "alpha");
    job_.subdirectories = CBackupJob::kLayoutDriveDirectory;
#ifdef _WIN32
    // Either separator, and a drive of its own.
    const std::vector<std::string> prefixes = {"../victim", "..\\victim", tree_.Root() + "victim"};
#else
    const std::vector<std::string> prefixes = {"../victim"};
#endif
    for (const std::string& prefix : prefixes) {
        SCOPED_TRACE(prefix);
        job_.drivePrefix = prefix;
        const CliResult result = Run({"-b"});
        EXPECT_EQ(result.exitCode, kResultNoError) << result.err;
        EXPECT_FALSE(Exists(tree_.Root() + "victim"));
        job_.drivePrefix = CBackupJob().drivePrefix;
        EXPECT_EQ(ReadFile(Copy("a.txt")), "alpha");
        fs::remove_all(Utf8Path(dst_));
        tree_.Dir("dst");
    }
}

TEST_F(TargetNamesTest, ArchiveFilenameThatLeavesTheTargetFallsBackToItsDefault) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build finds no 7-Zip here, which a compressed job needs";
#endif
    Source("a.txt", "alpha");
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job_.compressionEnable = true;
    job_.archiveFilename = "../x";
    const CliResult result = Run({"-b"});
    EXPECT_EQ(result.exitCode, kResultNoError) << result.err;
    EXPECT_FALSE(Exists(tree_.Root() + "x.zip"));
    EXPECT_TRUE(Exists(dst_ + CBackupJob().archiveFilename + ".zip"));
}

// --- A tree deeper than the longest path ----------------------------------------------

#ifndef _WIN32

// Creates `depth` levels named `name` below `root`, through descriptors
// (the paths grow longer than the system takes), with the file `file` in
// every level whose number `withFile` accepts.
template <class WithFile>
void MakeDeepTree(const std::string& root, const char* name, int depth, WithFile withFile) {
    int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    for (int level = 1; level <= depth; ++level) {
        ASSERT_EQ(mkdirat(dir, name, 0755), 0) << level;
        const int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(dir);
        ASSERT_GE(sub, 0) << level;
        dir = sub;
        if (withFile(level)) {
            const int fd = openat(dir, "f.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            const std::string content = std::to_string(level);
            ASSERT_EQ(write(fd, content.data(), content.size()),
                      static_cast<ssize_t>(content.size()));
            const timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
            futimens(fd, times);
            close(fd);
        }
    }
    close(dir);
}

// The levels below `root` named `name` that hold a file "f.txt" with their
// number as content, and how deep the levels go.
std::vector<int> LevelsWithFile(const std::string& root, const char* name, int& depth) {
    std::vector<int> levels;
    depth = 0;
    int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (dir >= 0) {
        const int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(dir);
        dir = sub;
        if (dir < 0)
            break;
        ++depth;
        const int fd = openat(dir, "f.txt", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buffer[16] = {};
            const ssize_t got = read(fd, buffer, sizeof buffer - 1);
            close(fd);
            if (got > 0 && std::to_string(depth) == buffer)
                levels.push_back(depth);
        }
    }
    return levels;
}

TEST_F(TargetNamesTest, TreeDeeperThanTheLongestPathIsBackedUp) {
    constexpr int kDepth = 2000;
    const auto withFile = [](int level) { return level % 500 == 0 || level == 1; };
    MakeDeepTree(src_, "d", kDepth, withFile);
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;

    // Not timed here (bench/deep_tree_bench.sh is): the limit only keeps a
    // hanging run from holding the tests up.
    const auto run = [this] {
        EXPECT_TRUE(job_.Save(jobPath_, false));
        CliProcess process({"-b", jobPath_}, Environment());
        return process.Finish(std::chrono::minutes(10));
    };
    const CliResult first = run();
    EXPECT_EQ(first.exitCode, kResultNoError) << first.err;
    EXPECT_EQ(Value(LatestLog(), "BackupSummary", "CopiedFiles"), "5");
    int depth = 0;
    EXPECT_EQ(LevelsWithFile(dst_, "d", depth), (std::vector<int>{1, 500, 1000, 1500, 2000}));
    EXPECT_EQ(depth, kDepth);

    const CliResult second = run();
    EXPECT_EQ(second.exitCode, kResultNoError) << second.err;
    EXPECT_EQ(Value(LatestLog(), "BackupSummary", "CopiedFiles"), "0");
}

#endif

}  // namespace
}  // namespace vm::test
