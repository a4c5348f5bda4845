// Cleanup deletes only the job's own copies: what protects the copies of a
// source that is out of reach, exactly and visibly, and what keeps logs,
// copies and the lock file apart.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_job_fixture.h"
#include "cli_test_support.h"
#ifdef _WIN32
#include "platform/target_lock.h"
#endif

namespace vm::test {
namespace {

class CleanupProtectionTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        // An empty mount table file unless a test lists mount points.
        fstab_ = WriteFile(tree_.Root() + "fstab", "");
    }

    CliResult RunWithFstab(std::vector<std::string> args) {
        EXPECT_TRUE(job_.Save(jobPath_, false));
        args.push_back(jobPath_);
        std::vector<std::string> environment = Environment();
        environment.push_back("LIBMOUNT_FSTAB=" + fstab_);
        return RunCli(args, environment);
    }

    std::vector<std::string> Notes() const { return SectionLines(LatestLog(), "Notes"); }

    std::string fstab_;
};

// Of two include directories, the missing one protects only its own copies;
// the other is cleaned up as usual, and the log says which tree was left.
TEST_F(CleanupProtectionTest, MissingIncludeProtectsOnlyItsOwnCopies) {
    const std::string other = tree_.Dir("other");
    job_.directories.AddInclude(other);
    job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    Source("keep.txt");
    Source("gone.txt");
    WriteFile(other + "o.txt", "o");
    ASSERT_EQ(RunWithFstab({"-b"}).exitCode, 0);
    const std::string otherCopy = dst_ + PathBelowRoot(other);

    std::remove((src_ + "gone.txt").c_str());
    std::filesystem::remove_all(Utf8Path(other));
    const CliResult result = RunWithFstab({"-b", "-c"});

    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_FALSE(Exists(Copy("gone.txt")));
    EXPECT_TRUE(Exists(Copy("keep.txt")));
    EXPECT_TRUE(Exists(otherCopy + "o.txt"));
    const std::vector<std::string> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(otherCopy), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("is missing"), std::string::npos) << notes[0];
}

// An include directory that is a link is followed; a dangling one is a
// missing source, an error whose copies survive even the strictest cleanup.
TEST_F(CleanupProtectionTest, IncludeDirectoryLink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links to directories";
#else
    const std::string real = tree_.Dir("real");
    WriteFile(real + "r.txt", "r");
    const std::string link = tree_.Root() + "link";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    job_.directories = CDirectoryList();
    job_.directories.AddInclude(link + "/");
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    const std::string copy = dst_ + link.substr(1) + "/r.txt";

    ASSERT_EQ(RunWithFstab({"-b", "-c"}).exitCode, 0);
    EXPECT_EQ(ReadFile(copy), "r");

    std::filesystem::remove_all(real);
    const CliResult dangling = RunWithFstab({"-b", "-c"});
    EXPECT_EQ(dangling.exitCode, 1) << dangling.out << dangling.err;
    EXPECT_EQ(ReadFile(copy), "r");
    EXPECT_EQ(Value(LatestLog(), "BackupSummary", "SourceAccessErrors"), "1");

    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink((link + "2").c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink(link.c_str(), (link + "2").c_str()), 0);
    EXPECT_EQ(RunWithFstab({"-b", "-c"}).exitCode, 1);
    EXPECT_EQ(ReadFile(copy), "r");
#endif
}

// An ordinary directory the user emptied is just empty: its copies go.
TEST_F(CleanupProtectionTest, EmptiedDirectoryIsCleanedUp) {
    Source("sub/a.txt");
    Source("sub/b.txt");
    ASSERT_EQ(RunWithFstab({"-b"}).exitCode, 0);
    std::remove((src_ + "sub/a.txt").c_str());
    std::remove((src_ + "sub/b.txt").c_str());
    const CliResult result = RunWithFstab({"-b", "-c"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_FALSE(Exists(Copy("sub/a.txt")));
    EXPECT_FALSE(Exists(Copy("sub/b.txt")));
    EXPECT_TRUE(Notes().empty());
}

// A drive that is an include directory of its own, unmounted: what is left
// at its mount point is not its content, and its copies stay. The same
// directory emptied by hand, without an entry in the mount table file, is
// cleaned up.
TEST_F(CleanupProtectionTest, UnmountedMountPointProtectsItsCopies) {
#ifdef _WIN32
    GTEST_SKIP() << "mounts a tmpfs; the mount table file is POSIX";
#else
    const std::string disk = tree_.Dir("disk");
    job_.directories.AddInclude(disk);
    job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    SmallFileSystem mounted(disk, "1m");
    if (!mounted.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    WriteFile(disk + "d.txt", "on the disk");
    Source("plain.txt");
    ASSERT_EQ(RunWithFstab({"-b"}).exitCode, 0);
    const std::string diskCopy = dst_ + disk.substr(1) + "d.txt";
    ASSERT_TRUE(Exists(diskCopy));

    ASSERT_TRUE(mounted.Detach());
    WriteFile(fstab_, "tmpfs " + disk + " tmpfs noauto 0 0\n");
    const CliResult result = RunWithFstab({"-b", "-c"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(diskCopy), "on the disk");
    EXPECT_TRUE(Exists(Copy("plain.txt")));
    const std::vector<std::string> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("is not mounted"), std::string::npos) << notes[0];

    WriteFile(fstab_, "");
    EXPECT_EQ(RunWithFstab({"-b", "-c"}).exitCode, 0);
    EXPECT_FALSE(Exists(diskCopy));
#endif
}

// A target below a mount point where no drive is mounted would fill the
// disk below it: the drive is not found.
TEST_F(CleanupProtectionTest, TargetBelowUnmountedMountPointIsNotFound) {
#ifdef _WIN32
    GTEST_SKIP() << "the mount table file is POSIX";
#endif
    const std::string disk = tree_.Dir("disk");
    WriteFile(fstab_, "LABEL=BACKUP " + disk + " ext4 noauto 0 0\n");
    job_.targetFixedPath = disk + "Backups/";
    Source("a.txt");
    const CliResult result = RunWithFstab({"-b"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_TRUE(ListTree(disk).empty());
}

// Source files that look like log files or like temporary copies are backup
// content like any other: their copies survive run after run, in every
// layout, with log rotation and cleanup on.
TEST_F(CleanupProtectionTest, LogAndTemporaryNamedSourcesKeepTheirCopies) {
    const std::vector<std::string> names = {"Nightly_2020_01_01_00_00_00.log",
                                            "Other_2020_01_01_00_00_00.log", ".a.txt.vmtmp-abc123"};
    for (const int layout : {CBackupJob::kLayoutDriveDirectory, CBackupJob::kLayoutFullPath,
                             CBackupJob::kLayoutBelowCommonRoot}) {
        SCOPED_TRACE(layout);
        std::filesystem::remove_all(Utf8Path(dst_));
        tree_.Dir("dst");
        job_.subdirectories = layout;
        job_.limitNumLogfiles = true;
        job_.numLogfiles = 1;
        job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
        for (const std::string& name : names)
            Source(name, "user data " + name);
        for (int run = 0; run < 3; ++run) {
            const CliResult result = RunWithFstab({"-b", "-c"});
            ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
            for (const std::string& name : names)
                EXPECT_EQ(ReadFile(Copy(name)), "user data " + name) << "run " << run;
        }
        // The job's one log, and in the layout below the common directory
        // the copy of the log-named source file beside it.
        const size_t copies = layout == CBackupJob::kLayoutBelowCommonRoot ? 1 : 0;
        EXPECT_EQ(LogsOf(dst_, "Nightly").size(), 1u + copies);
    }
}

// A run on a target that another run holds waits for it until that run has
// ended (for a killed run the system releases the lock at once).
TEST_F(CleanupProtectionTest, SecondRunOnTheSameTargetWaits) {
    Source("a.txt", "a");
#ifdef _WIN32
    // The runner's own lock, which Windows keeps apart from the directory.
    CTargetLock lock;
    ASSERT_EQ(lock.TryLock(dst_), 0);
#else
    const int lock = open(dst_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
#endif
    ASSERT_TRUE(job_.Save(jobPath_, false));
    CliProcess waiting({"-b", "-c", jobPath_}, Environment());
    EXPECT_TRUE(waiting.WaitForOutput("Waiting for another run", std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(Exists(Copy("a.txt")));
#ifdef _WIN32
    lock.Release();
#else
    close(lock);
#endif
    const CliResult result = waiting.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(Copy("a.txt")), "a");

    // The lock goes with the run, and the target holds nothing but copies.
    const CliResult again = Run({"-b", "-c"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out.find("Waiting"), std::string::npos);
    EXPECT_EQ(Contents(Copy()), Contents(src_));
}

}  // namespace
}  // namespace vm::test
