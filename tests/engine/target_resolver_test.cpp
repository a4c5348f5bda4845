/*
 * Checks CTargetResolver, which turns a job into a resolved target: it expands placeholders,
 * locates the root by target type, creates it, checks that it can be written, and finds the common
 * directory, returning a result code as the outcome. Tests run against real directories from
 * ScanTestTree, through a resolver whose expander puts Daily in place of $JOB_NAME$ and a job with
 * one absolute include directory. The table test fixes which code wins when several checks fail.
 * The POSIX-only tests mount a read-only tmpfs or a labelled ext4 loop image and skip themselves
 * when not run as root or when mounting is refused.
 */
#include "engine/target_resolver.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/run_result.h"
#include "job/backup_job.h"
#include "platform/volumes.h"
#include "scan_test_tree.h"
#include "support/native_path.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::NativePath;
using test::ScanTestTree;

bool IsEmptyDirectory(const std::string& path) {
    // Being an existing directory and being empty together show both that the root was created and
    // that the probe file was removed.
    return fs::is_directory(test::Utf8Path(path)) && fs::is_empty(test::Utf8Path(path));
}

// A full path given in POSIX form, on drive C: on Windows.
std::string FullPath(std::string_view posix) {
#ifdef _WIN32
    return "C:" + NativePath(posix);
#else
    return std::string(posix);
#endif
}

CTargetResolver ResolverFor(const std::string& programPath = "/usr/bin/vaultmoor") {
    TargetEnvironment environment;
    environment.programPath = programPath;
    // A stand-in for the run's placeholders.
    environment.expand = [](std::string_view text) {
        std::string result(text);
        const std::string token = "$JOB_NAME$";
        // Only the first token is replaced, which covers every directory the tests use.
        if (const size_t at = result.find(token); at != std::string::npos)
            result.replace(at, token.size(), "Daily");
        return result;
    };
    return CTargetResolver(environment);
}

// A job with a source directory, which every valid job has.
CBackupJob JobWithSource() {
    CBackupJob job;
    job.directories.AddInclude(FullPath("/srv/vm-source/"));
    return job;
}

TEST(TargetResolver, ResolvesAndCreatesAFixedTarget) {
    ScanTestTree tree;
    ASSERT_TRUE(tree.Ok());
    CBackupJob job = JobWithSource();
    job.targetType = CBackupJob::kTargetFixedPath;
    job.targetFixedPath = tree.Root() + NativePath("backups/$JOB_NAME$");

    const ResolvedTarget target = ResolverFor().Resolve(job);

    EXPECT_EQ(target.resultCode, kResultNoError);
    EXPECT_EQ(target.targetRoot, tree.Root() + NativePath("backups/Daily/"));
    // Created, and the write probe left nothing behind.
    EXPECT_TRUE(IsEmptyDirectory(target.targetRoot));
    EXPECT_EQ(target.commonDirectory, "");  // drive directory layout
}

TEST(TargetResolver, TargetOnTheProgramsDriveIsBelowItsMountPoint) {
    ScanTestTree tree;
    ASSERT_TRUE(tree.Ok());
    // The tree's own mount point is the drive of a program placed inside the tree, and cutting
    // that prefix off the tree root gives the tree's path on the drive.
    const std::string drive = MountPointOf(tree.Root());
    ASSERT_FALSE(drive.empty());
    CBackupJob job = JobWithSource();
    job.targetType = CBackupJob::kTargetProgramDrive;
    // Written with a leading separator, which must not be doubled.
    job.targetProgramDriveDirectory = "/" + tree.Root().substr(drive.size()) + "$JOB_NAME$";

    // The program path lies inside the tree, so its drive is the tree's drive.
    const ResolvedTarget target = ResolverFor(tree.Root() + "bin/vaultmoor").Resolve(job);

    EXPECT_EQ(target.resultCode, kResultNoError);
    EXPECT_EQ(target.targetRoot, tree.Root() + NativePath("Daily/"));
    EXPECT_TRUE(IsEmptyDirectory(target.targetRoot));
}

// Each failing check sets its code; a later failing check replaces an
// earlier one, and the directory checks only run while nothing failed.
TEST(TargetResolver, FailingChecksGiveTheirCodesInOrder) {
    ScanTestTree tree;
    ASSERT_TRUE(tree.Ok());
    const std::string blocker = tree.File("blocker");
    // 99 one-byte characters are the longest password accepted; one more makes 100 and gives
    // kResultPasswordTooLong.
    const std::string password99(99, 'p');
    // Characters, not bytes: 99 two-byte characters are still acceptable.
    std::string wide99;
    for (int i = 0; i < 99; ++i)
        wide99 += "\xC3\xA9";

    // type and layout are plain integers, so rows can use values outside the named constants, such
    // as 7, -1 and 9.
    struct Case {
        const char* what;
        std::int32_t type;
        std::string fixedPath;
        std::string label;
        std::int32_t layout;
        std::vector<std::string> includes;
        bool encrypt;
        std::string password;
        int expected;
    };
    // In these rows type 0 is the fixed path and type 1 the drive label. "file in the way" asks
    // for a directory below an existing file. The last two rows fix precedence: with type 9,
    // layout 2 and no includes, invalid-path replaces target-not-specified, and a password that is
    // too long replaces both.
    const Case cases[] = {
        {"empty fixed path", 0, "", "", 0, {}, false, "", kResultTargetNotSpecified},
        {"unknown type", 7, tree.Root() + "t", "", 0, {}, false, "", kResultTargetNotSpecified},
        {"negative type", -1, tree.Root() + "t", "", 0, {}, false, "", kResultTargetNotSpecified},
        {"empty drive label", 1, "", "", 0, {}, false, "", kResultTargetNotSpecified},
        {"unknown drive label",
         1,
         "",
         "vm-no-such-label-42",
         0,
         {},
         false,
         "",
         kResultTargetDriveNotFound},
        {"file in the way",
         0,
         blocker + NativePath("/sub"),
         "",
         0,
         {},
         false,
         "",
         kResultCantCreateTarget},
        {"no include directories", 0, tree.Root() + "t", "", 1, {}, false, "", kResultInvalidPath},
        {"relative include directory",
         0,
         tree.Root() + "t",
         "",
         0,
         {"srv/a/"},
         false,
         "",
         kResultInvalidPath},
        {"common directory found",
         0,
         tree.Root() + "t",
         "",
         2,
         {FullPath("/srv/a/x/"), FullPath("/srv/a/y/")},
         false,
         "",
         kResultNoError},
        {"password of 99", 0, tree.Root() + "t", "", 0, {}, true, password99, kResultNoError},
        {"99 wide characters", 0, tree.Root() + "t", "", 0, {}, true, wide99, kResultNoError},
        {"password of 100",
         0,
         tree.Root() + "t",
         "",
         0,
         {},
         true,
         password99 + "p",
         kResultPasswordTooLong},
        {"invalid paths win over the target", 9, "", "", 2, {}, false, "", kResultInvalidPath},
        {"password wins over all",
         9,
         "",
         "",
         1,
         {},
         true,
         password99 + "pp",
         kResultPasswordTooLong},
    };
    for (const Case& c : cases) {
        CBackupJob job;
        job.targetType = c.type;
        job.targetFixedPath = c.fixedPath;
        job.targetDriveLabel = c.label;
        job.subdirectories = c.layout;
        for (const std::string& dir : c.includes)
            job.directories.AddInclude(dir);
        // Rows that are not about include directories still get one absolute include, so only the
        // check the row aims at can fail.
        if (c.includes.empty() && c.expected != kResultInvalidPath)
            job.directories.AddInclude(FullPath("/srv/vm-source/"));
        // Compression stays on in every row because password length only counts for encrypted
        // archives, as the check after the loop shows.
        job.compressionEnable = true;
        job.encryptArchive = c.encrypt;
        job.archivePassword = c.password;
        EXPECT_EQ(ResolverFor().Resolve(job).resultCode, c.expected) << c.what;
    }

    // A long password only matters for encrypted archives.
    CBackupJob job = JobWithSource();
    job.targetFixedPath = tree.Root() + "t";
    job.compressionEnable = false;
    job.encryptArchive = true;
    job.archivePassword = std::string(200, 'p');
    EXPECT_EQ(ResolverFor().Resolve(job).resultCode, kResultNoError);

    // Two includes below /srv/a/ with the below-common-root layout resolve to their shared parent
    // as the common directory.
    job.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job.directories = CDirectoryList();
    job.directories.AddInclude(FullPath("/srv/a/x/"));
    job.directories.AddInclude(FullPath("/srv/a/y/"));
    EXPECT_EQ(ResolverFor().Resolve(job).commonDirectory, FullPath("/srv/a/"));
}

// A read-only file system: the existing mount point cannot take the probe
// file, and a directory below it cannot be created.
TEST(TargetResolver, ReadOnlyFileSystemIsWriteProtected) {
#ifdef _WIN32
    GTEST_SKIP() << "mounts are POSIX's";
#else
    // Mounting needs root, so ordinary users skip the test instead of failing it.
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a read-only tmpfs needs root";
    ScanTestTree tree;
    ASSERT_TRUE(tree.Ok());
    const std::string mountPoint = tree.Dir("ro");
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";

    CBackupJob job = JobWithSource();
    job.targetFixedPath = mountPoint;
    // At the mount point the directory already exists, so the failure comes from the write probe;
    // one level below, the directory cannot be created, which gives a different code.
    const int atRoot = ResolverFor().Resolve(job).resultCode;
    job.targetFixedPath = mountPoint + "below";
    const int below = ResolverFor().Resolve(job).resultCode;
    // Both results are stored and the tmpfs is unmounted before any check, so the mount is undone
    // whatever the results are.
    umount(mountPoint.c_str());

    EXPECT_EQ(atRoot, kResultTargetWriteProtected);
    EXPECT_EQ(below, kResultCantCreateTarget);
#endif
}

// A real file system with a label on a loop device.
class LabelledTargetTest : public ::testing::Test {
protected:
    // Makes an 8M image, formats it as ext4 with a label of its own, and loop-mounts it on a tree
    // directory; any step that is not available skips the test.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "loop devices and mkfs.ext4 are Linux's";
#else
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a loop device needs root";
        ASSERT_TRUE(tree_.Ok());
        image_ = tree_.Root() + "image";
        mountPoint_ = tree_.Dir("mnt");
        // The process id keeps the label apart from labels of other runs, so the lookup finds only
        // this image.
        label_ = "vmscan" + std::to_string(getpid());
        const std::string make = "truncate -s 8M '" + image_ + "' && mkfs.ext4 -q -L " + label_ +
                                 " '" + image_ + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "mkfs.ext4 is not available";
        const std::string mount =
            "mount -o loop '" + image_ + "' '" + mountPoint_ + "' >/dev/null 2>&1";
        if (std::system(mount.c_str()) != 0)
            GTEST_SKIP() << "loop mounts are not allowed here";
        // Set only after a successful mount, so TearDown unmounts only what SetUp mounted.
        mounted_ = true;
#endif
    }
    void TearDown() override {
        if (mounted_)
            std::system(("umount '" + mountPoint_ + "'").c_str());
    }

    ScanTestTree tree_;
    std::string image_, mountPoint_, label_;
    bool mounted_ = false;
};

TEST_F(LabelledTargetTest, TargetIsFoundByTheDriveLabel) {
    CBackupJob job = JobWithSource();
    job.targetType = CBackupJob::kTargetDriveLabel;
    job.targetDriveLabel = label_;
    job.targetDriveLabelDirectory = "Backups/$JOB_NAME$";

    const ResolvedTarget target = ResolverFor().Resolve(job);

    EXPECT_EQ(target.resultCode, kResultNoError);
    // The expanded directory is appended straight to the mount point, and the expected root ends
    // in a separator.
    EXPECT_EQ(target.targetRoot, mountPoint_ + "Backups/Daily/");
    EXPECT_TRUE(IsEmptyDirectory(target.targetRoot));
}

TEST_F(LabelledTargetTest, IgnoredDriveIsNotFound) {
    CBackupJob job = JobWithSource();
    job.targetType = CBackupJob::kTargetDriveLabel;
    job.targetDriveLabel = label_;
    TargetEnvironment environment;
    // The list is split on semicolons, and the mount point is the second entry, so an entry after
    // the first still hides the drive.
    environment.drivesToIgnore = "/nowhere/;" + mountPoint_;

    const ResolvedTarget target = CTargetResolver(environment).Resolve(job);

    EXPECT_EQ(target.resultCode, kResultTargetDriveNotFound);
    EXPECT_EQ(target.targetRoot, "");
}

TEST(CountCharacters, CountsCodePointsNotBytes) {
    EXPECT_EQ(CountCharacters(""), 0u);
    EXPECT_EQ(CountCharacters("abc"), 3u);
    // Sequences of different byte lengths each count as one character.
    EXPECT_EQ(CountCharacters("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 3u);  // é € 😀
}

}  // namespace
}  // namespace vm
