/*
 * Tests for the folder-metadata stage of a backup: the mode a target folder gets, which source
 * folders have a target folder of their own, and SynchroniseFolder carrying named streams, times
 * and permissions from a source folder record onto its target. The fixture gives each test a
 * CopyTestRun with source and target trees and probes whether folders here can hold named streams;
 * stream checks skip themselves where they cannot. Later tests run whole backups or single phases
 * through CopyTestRun and inspect the target folders, one of them watching them through inotify on
 * POSIX systems.
 */
#include "engine/folder_metadata.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "copy_test_run.h"
#include "engine/folder_info_reader.h"
#include "engine/run_result.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

using test::CopyTestRun;
using test::InfoOf;
using test::ReadAll;

// Folders get a time apart from the run's base time, so a target folder showing exactly this time
// can only have had it carried over from its source.
constexpr std::int64_t kFolderTime = CopyTestRun::kBaseTime - 5000;

// The names are sorted so that comparing with an expected list does not depend on the order
// ListStreams reports them; a failed listing fails the test but still returns whatever was
// gathered.
std::vector<std::string> StreamNames(const std::string& path) {
    std::vector<StreamInfo> streams;
    EXPECT_EQ(ListStreams(path, streams), 0);
    std::vector<std::string> names;
    for (const StreamInfo& stream : streams)
        names.push_back(stream.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Stream(const std::string& path, const std::string& name) {
    std::string data;
    EXPECT_EQ(ReadStream(path, name, data), 0) << name;
    return data;
}

TEST(TargetFolderModeTest, KeepsTheOwnerAbleToWriteAndTheStickyBit) {
    const struct {
        std::uint32_t source;
        std::uint32_t expected;
    } cases[] = {
        {0755, 0755},  {0555, 0755},   {0700, 0700},   {0500, 0700},   {0000, 0700}, {0750, 0750},
        {02775, 0775}, {01777, 01777}, {01755, 01755}, {01000, 01700}, {0777, 0777}, {04775, 0775},
    };
    // Across the table the owner gains read, write and search (0555 becomes 0755, 0000 becomes
    // 0700), group and other bits pass unchanged, the sticky bit survives (01000 becomes 01700),
    // and set-group-id and set-user-id are dropped (02775 and 04775 both become 0775).
    for (const auto& c : cases)
        EXPECT_EQ(TargetFolderMode(c.source), c.expected) << std::oct << c.source;
}

// Under the drive layout only the root has no folder; below the common root "/home/me/" only
// deeper folders have one; with compression and granularity 2, "/home/" has its own folder while
// the folders under it have none.
TEST(HasOwnTargetFolderTest, SkipsRootsTopDirectoriesAndArchiveInsides) {
    TargetLayout drive;
    drive.subdirectories = CBackupJob::kLayoutDriveDirectory;
    drive.drivePrefix = "Drive_";
    TargetLayout below;
    below.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    TargetLayout archives = drive;
    archives.compressionEnable = true;
    archives.granularityEnable = true;
    archives.granularity = 2;
    const struct {
        const TargetLayout* layout;
        const char* common;
        const char* folder;
        bool expected;
    } cases[] = {
        {&drive, "", "/", false},
        {&drive, "", "/home/", true},
        {&below, "/home/me/", "/home/", false},
        {&below, "/home/me/", "/home/me/", false},
        {&below, "/home/me/", "/home/me/docs/", true},
        {&archives, "", "/home/", true},
        {&archives, "", "/home/me/", false},
        {&archives, "", "/home/me/docs/", false},
    };
    for (const PathStyle style : {PathStyle::Posix(), PathStyle::Windows()}) {
        // The paths in the style's spelling: "/home/" is "C:\home\" on Windows.
        const auto spelt = [style](std::string path) {
            // An empty path stays empty instead of becoming "C:", and POSIX paths pass unchanged;
            // on Windows "/home/me/" becomes `C:\home\me\`.
            if (!style.driveLetters || path.empty())
                return path;
            std::replace(path.begin(), path.end(), '/', style.separator);
            return "C:" + path;
        };
        for (const auto& c : cases) {
            const CTargetMapping mapping(*c.layout, spelt("/backup/"), spelt(c.common), style);
            CFolderInfo folder;
            folder.Path = spelt(c.folder);
            EXPECT_EQ(HasOwnTargetFolder(folder, mapping), c.expected) << folder.Path;
        }
    }
}

// Whether folders keep named streams where the tests write: extended
// attributes need a file system that keeps them, and Wine writes a stream
// of a folder it cannot keep as a file of its own beside the folder.
bool FolderStreamsWork() {
    const TempDir probeDir("vm_streams_");
    const std::string probe = probeDir.MakeDir("probe");
    // A failed write means this file system keeps no named streams on folders.
    if (WriteStream(probe, "user.probe", "1") != 0)
        return false;
    std::vector<StreamInfo> streams;
    // The listing must find exactly the one stream just written; a stream kept somewhere other
    // than on the folder would not be listed with it.
    const bool listed = ListStreams(probe, streams) == 0 && streams.size() == 1;
    RemoveStream(probe, "user.probe");
    return listed;
}

constexpr const char* kNoStreams = "folders keep no named streams here";

class FolderMetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(t_.Ok());
        // Probed for each test, so each stream test can skip itself instead of failing where
        // folders keep no streams.
        streams_ = FolderStreamsWork();
    }
    CopyTestRun t_;
    bool streams_ = false;
};

TEST_F(FolderMetadataTest, TargetFolderTakesStreamsTimesAndPermissions) {
    if (!streams_)
        GTEST_SKIP() << kNoStreams;
    const std::string source = t_.SourceDir("docs");
    const std::string target = t_.TargetDir("docs");
    // Source and target share "user.keep" with different values and each has one stream of its
    // own, so the sync must overwrite one, add one of 2000 bytes and remove one.
    ASSERT_EQ(WriteStream(source, "user.keep", "from source"), 0);
    ASSERT_EQ(WriteStream(source, "user.new", std::string(2000, 'z')), 0);
    ASSERT_EQ(WriteStream(target, "user.keep", "stale"), 0);
    ASSERT_EQ(WriteStream(target, "user.gone", "only in target"), 0);
    // 0550 leaves the owner without write access; per TargetFolderMode the target must come out as
    // 0750.
    ASSERT_EQ(SetPermissions(source, 0550), 0);
    // The second time is the last-write time, checked below with its sub-second part of 500.
    ASSERT_EQ(SetFileTimes(source, FileTime{kFolderTime, 0}, FileTime{kFolderTime, 500}), 0);

    SynchroniseFolder(ReadFolderInfo(source), target);

    EXPECT_EQ(StreamNames(target), (std::vector<std::string>{"user.keep", "user.new"}));
    EXPECT_EQ(Stream(target, "user.keep"), "from source");
    EXPECT_EQ(Stream(target, "user.new"), std::string(2000, 'z'));
    const FileInfo info = InfoOf(target);
    EXPECT_EQ(info.lastWrite, (FileTime{kFolderTime, 500}));
#ifndef _WIN32
    // Permission bits are POSIX's; Windows keeps only the read-only flag.
    EXPECT_EQ(info.mode, 0750u);
#endif
    // Gives the source folder its owner write bit back once the checks are done.
    SetPermissions(source, 0755);
}

TEST_F(FolderMetadataTest, FolderWithoutRecordGetsOnlyItsStreams) {
    if (!streams_)
        GTEST_SKIP() << kNoStreams;
    const std::string target = t_.TargetDir("docs");
    ASSERT_EQ(SetFileTimes(target, FileTime{kFolderTime, 0}, FileTime{kFolderTime, 0}), 0);
    ASSERT_EQ(WriteStream(target, "user.gone", "x"), 0);
    CFolderInfo source;  // the source's attribute query failed
    source.Path = t_.Source("docs/");
    // With no attributes in the record only the streams follow the source, which has none:
    // "user.gone" is removed while the target keeps the time set above.
    SynchroniseFolder(source, target);
    EXPECT_TRUE(StreamNames(target).empty());
    EXPECT_EQ(InfoOf(target).lastWrite, (FileTime{kFolderTime, 0}));
}

TEST_F(FolderMetadataTest, BackupRunGivesTargetFoldersTheirSourceTimes) {
    t_.SourceFile("a/b/file.txt", "1");
    t_.SourceDir("a/empty");
    // The empty name stands for the source root itself, whose time is checked against the target
    // root below.
    for (const char* dir : {"", "a", "a/b", "a/empty"})
        ASSERT_EQ(SetLastWriteTime(t_.Source(dir), FileTime{kFolderTime, 0}), 0);
    if (streams_) {
        ASSERT_EQ(WriteStream(t_.Source("a/b"), "user.tag", "b"), 0);
    }

    t_.Backup();

    // Every folder below the root, the empty one included, must carry its source's time.
    for (const char* dir : {"a", "a/b", "a/empty"})
        EXPECT_EQ(InfoOf(t_.Target(dir)).lastWrite.seconds, kFolderTime) << dir;
    if (streams_) {
        EXPECT_EQ(Stream(t_.Target("a/b"), "user.tag"), "b");
    }
    // The target root is no copy of a source folder, not even of the
    // include directory that maps to it.
    EXPECT_NE(InfoOf(t_.Target()).lastWrite.seconds, kFolderTime);
}

#ifndef _WIN32
// A shared folder anyone may write to keeps its sticky bit in the target,
// so that no other user can replace a copy there with a file of the same
// time stamp; no target folder is writable for more users than its
// source. A run with nothing to do finds them all as they must be and
// changes none.
TEST_F(FolderMetadataTest, TargetFoldersKeepTheStickyBitAndNoMoreWriteAccess) {
    const struct {
        const char* name;
        std::uint32_t mode;
    } folders[] = {{"shared", 01777}, {"group", 0775},   {"open", 0777},
                   {"private", 0700}, {"sticky", 01755}, {"plain", 0755}};
    for (const auto& folder : folders) {
        t_.SourceFile(std::string(folder.name) + "/a.txt", "a");
        ASSERT_EQ(SetPermissions(t_.Source(folder.name), folder.mode), 0);
    }
    t_.Backup();
    // The first run gives each target folder the source mode, each of these modes being one that
    // TargetFolderMode leaves unchanged.
    for (const auto& folder : folders)
        EXPECT_EQ(InfoOf(t_.Target(folder.name)).mode, folder.mode) << folder.name;

    // Non-blocking, so a read with no queued event returns -1 at once instead of waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const auto& folder : folders)
        ASSERT_GE(inotify_add_watch(watch, t_.Target(folder.name).c_str(), IN_ATTRIB), 0);
    // The second run finds everything in place; any mode, time or stream it set on a watched
    // folder would queue an IN_ATTRIB event and make the read succeed.
    t_.Backup();
    alignas(inotify_event) char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "a target folder was set again";
    close(watch);
    // Gives every source folder back a plain 0755.
    for (const auto& folder : folders)
        SetPermissions(t_.Source(folder.name), 0755);
}
#endif

TEST_F(FolderMetadataTest, ReadOnlySourceFolderDoesNotBlockTheNextRun) {
    t_.SourceFile("locked/a.txt", "alpha");
    ASSERT_EQ(SetReadOnly(t_.Source("locked"), true), 0);
    t_.Backup();
    // The read-only flag of the source folder must not reach its target copy, or the next run
    // could not add files to it.
    EXPECT_EQ(InfoOf(t_.Target("locked")).attributes & attr::kReadOnly, 0u);

    // The source folder is unlocked only to add b.txt, then locked again, so the second run meets
    // the same read-only source.
    ASSERT_EQ(SetReadOnly(t_.Source("locked"), false), 0);
    t_.SourceFile("locked/b.txt", "beta");
    ASSERT_EQ(SetReadOnly(t_.Source("locked"), true), 0);
    t_.Backup();
    EXPECT_EQ(t_.Run().resultCode, kResultNoError);
    EXPECT_EQ(ReadAll(t_.Target("locked/b.txt")), "beta");
    SetReadOnly(t_.Source("locked"), false);
}

TEST_F(FolderMetadataTest, StoppedRunChangesNoFolder) {
    t_.SourceDir("a");
    ASSERT_EQ(SetLastWriteTime(t_.Source("a"), FileTime{kFolderTime, 0}), 0);
    // The phases are called one by one; the stop is set after the copy, so the folder phase must
    // see it and leave "a" without its source time.
    t_.StartRun();
    t_.Check();
    t_.Copy();
    t_.Run().stop = true;
    t_.Folders();
    EXPECT_NE(InfoOf(t_.Target("a")).lastWrite.seconds, kFolderTime);
}

}  // namespace
}  // namespace vm
