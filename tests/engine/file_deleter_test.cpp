/*
 * Checks the delete stage on a RunState built by hand instead of by a scan. The fixture makes a
 * temporary base with a target root "tgt" inside it, and points the run at that root and at a
 * recording listener. It fills deleteList and dirDeleteList with entries marked source-missing.
 * DeleteTargetFile is tested alone for its force flag, while DeleteFiles runs on whole lists. Each
 * test reads the per-entry Result, the resultCode, Statistics, progress and what remains on disk.
 */
#include "engine/file_deleter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/target_scanner.h"
#include "platform/file_system.h"
#include "recording_run_listener.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::NativePath;
using test::RecordingRunListener;
using test::Utf8Path;

// Whether a file system path exists, from its UTF-8 text.
bool Exists(const std::string& path) {
    return fs::exists(Utf8Path(path));
}

class FileDeleterTest : public ::testing::Test {
protected:
    // DeleteFiles reports through run_.listener and stays within run_.targetRoot, so both are set
    // before any test.
    void SetUp() override {
        base_ = dir_.Path();
        target_ = dir_.MakeDir("tgt");
        run_.listener = &listener_;
        run_.targetRoot = target_;
    }

    // Writes a file; `path` may separate with '/'. Returns its native path.
    static std::string File(const std::string& path, std::string_view content = "x") {
        const std::string native = NativePath(path);
        // The parent directories are created first, so a path can name any depth.
        fs::create_directories(Utf8Path(native).parent_path());
        std::ofstream(Utf8Path(native), std::ios::binary) << content;
        return native;
    }

    // Paths below the target root and the temporary directory; `relative`
    // separates with '/'.
    std::string Target(std::string_view relative) const { return target_ + NativePath(relative); }
    std::string Base(std::string_view relative) const { return base_ + NativePath(relative); }

    // The size feeds the byte counts, and the state marks the copy's source as missing, as a scan
    // would.
    void ListFile(const std::string& path, std::int64_t size) {
        ENTRY entry;
        entry.Path = path;
        entry.Size = size;
        entry.State = source_state::kMissing;
        run_.deleteList.InsertOrReplace(entry);
    }
    void ListDirectory(const std::string& path) {
        ENTRY entry;
        entry.Path = path;
        entry.State = source_state::kMissing;
        run_.dirDeleteList.InsertOrReplace(entry);
    }
    // The path must be in the list; the result is read from the entry that DeleteFiles wrote.
    int FileResult(const std::string& path) const {
        return run_.deleteList[run_.deleteList.Find(path)].Result;
    }
    int DirectoryResult(const std::string& path) const {
        return run_.dirDeleteList[run_.dirDeleteList.Find(path)].Result;
    }
    std::vector<std::intptr_t> Progress() const {
        std::vector<std::intptr_t> percentages;
        for (const int percent : listener_.Values(RecordingRunListener::Kind::kProgress))
            percentages.push_back(percent);
        return percentages;
    }

    TempDir dir_{"vm_delete_"};
    std::string base_;
    std::string target_;
    RecordingRunListener listener_;
    RunState run_;
};

TEST_F(FileDeleterTest, WriteProtectedFilesGoOnlyWhenForced) {
    // Only a read-only file without force fails, with kAccessDenied; in every other case the file
    // is deleted and the result is 0.
    const struct {
        bool readOnly;
        bool force;
        int result;
    } cases[] = {
        {false, false, 0},
        {false, true, 0},
        {true, false, err::kAccessDenied},
        {true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.readOnly << " force " << c.force);
        const std::string path = File(Target("copy.txt"));
        ASSERT_EQ(SetReadOnly(path, c.readOnly), 0);
        EXPECT_EQ(DeleteTargetFile(path, c.force), c.result);
        // The file remains exactly when the deletion failed.
        EXPECT_EQ(Exists(path), c.result != 0);
        SetReadOnly(path, false);  // Windows removes no read-only file
        fs::remove(Utf8Path(path));
    }
}

TEST_F(FileDeleterTest, AKeptReadOnlyCopyFailsTheRunUnlessWriteProtectedIsSet) {
    for (const bool writeProtected : {false, true}) {
        SCOPED_TRACE(writeProtected);
        // Reset starts each pass afresh, and targetRoot is set again after it.
        run_.Reset();
        run_.targetRoot = target_;
        // cleanupWriteProtected lets the run delete read-only copies, as the force flag does for
        // DeleteTargetFile.
        run_.job.cleanupWriteProtected = writeProtected;
        const std::string dir = Target("old/");
        const std::string path = File(dir + "copy.txt", "12345");
        ASSERT_EQ(SetReadOnly(path, true), 0);
        ListFile(path, 5);
        ListDirectory(dir);

        DeleteFiles(run_);

        const RunStatistics s = run_.Statistics();
        if (writeProtected) {
            EXPECT_EQ(FileResult(path), 0);
            EXPECT_EQ(DirectoryResult(dir), 0);
            EXPECT_FALSE(Exists(dir));
            EXPECT_EQ(run_.resultCode, 0);
            EXPECT_EQ(s.deletedFiles, 1);
            EXPECT_EQ(s.deletedBytes, 5);
        } else {
            EXPECT_EQ(FileResult(path), err::kAccessDenied);
            // The kept file leaves the directory non-empty, so its removal fails too, and
            // resultCode becomes 1.
            EXPECT_NE(DirectoryResult(dir), 0);
            EXPECT_TRUE(Exists(path));
            EXPECT_EQ(run_.resultCode, 1);
            EXPECT_EQ(s.deletedFiles, 0);
            EXPECT_EQ(s.deletedBytes, 0);
        }
        // The file counts as processed whether or not it was deleted.
        EXPECT_EQ(s.deleteProcessedFiles, 1);
        SetReadOnly(path, false);
        fs::remove_all(Utf8Path(dir));
    }
}

TEST_F(FileDeleterTest, DirectoriesAreRemovedDeepestFirstAfterTheirFiles) {
    const std::string a = Target("a/");
    File(a + "1.txt", "1");
    File(a + "b/2.txt", "22");
    File(a + "b/c/3.txt", "333");
    // This leftover is not in the list, yet "a/b/c/" still goes.
    File(a + "b/c/.3.txt.vmtmp-q1w2e3");  // left by an interrupted copy
    File(Target("kept/k.txt"));           // taken out of the list by the user
    for (const char* file : {"a/1.txt", "a/b/2.txt", "a/b/c/3.txt"})
        ListFile(Target(file), static_cast<std::int64_t>(fs::file_size(Utf8Path(Target(file)))));
    for (const char* dir : {"a/", "a/b/", "a/b/c/", "kept/"})
        ListDirectory(Target(dir));
    // These counts are preset to show that DeleteFiles recounts from the lists it is given.
    run_.UpdateStatistics([](RunStatistics& s) {
        s.filesToDelete = 99;  // as counted before the confirmation
        s.bytesToDelete = 999;
    });

    DeleteFiles(run_);

    EXPECT_FALSE(Exists(a));
    for (const char* dir : {"a/", "a/b/", "a/b/c/"})
        EXPECT_EQ(DirectoryResult(Target(dir)), 0) << dir;
    // "kept/" still holds an unlisted file, so its removal fails, yet resultCode stays 0.
    EXPECT_NE(DirectoryResult(Target("kept/")), 0);
    EXPECT_TRUE(Exists(Target("kept/k.txt")));
    EXPECT_EQ(run_.resultCode, 0);  // a directory that stays is no error

    const RunStatistics s = run_.Statistics();
    EXPECT_EQ(s.filesToDelete, 3);
    // 1 + 2 + 3 bytes, from the three listed files.
    EXPECT_EQ(s.bytesToDelete, 6);
    EXPECT_EQ(s.deleteProcessedFiles, 3);
    EXPECT_EQ(s.deletedFiles, 3);
    EXPECT_EQ(s.deletedBytes, 6);
    // Progress follows the count of files: 1/3 gives 33, 2/3 gives 66 and 3/3 gives 100, whereas
    // by bytes the first two would be 16 and 50.
    EXPECT_EQ(Progress(), (std::vector<std::intptr_t>{33, 66, 100}));
}

TEST_F(FileDeleterTest, NothingOutsideTheTargetRootOrBehindALinkIsDeleted) {
    const std::string outside = Base("outside/");
    const std::string secret = File(outside + "secret.txt");
    // The target root is base/tgt, so "a/../../outside" leads back to base/outside, outside the
    // target root.
    std::vector<std::string> paths = {secret, Target("a/../../outside/secret.txt")};
    ListDirectory(outside);
    std::error_code linkError;
    // The error_code form reports failure instead of throwing, so the test can go on without the
    // link.
    fs::create_directory_symlink(Utf8Path(outside), Utf8Path(Target("link")), linkError);
#ifndef _WIN32
    ASSERT_FALSE(linkError) << linkError.message();
#endif
    // Wine makes no symbolic links: there only the paths outside are tried.
    const bool linked = !linkError;
    // The link points to outside/, so a path through it reaches the same file.
    if (linked) {
        paths.push_back(Target("link/secret.txt"));
        ListDirectory(Target("link/"));
    }
    for (const std::string& path : paths)
        ListFile(path, 1);

    DeleteFiles(run_);

    EXPECT_TRUE(Exists(secret));
    if (linked) {
        EXPECT_TRUE(fs::is_symlink(Utf8Path(Target("link"))));
    }
    // Every path is refused with a non-zero result, and the run fails while no file counts as
    // deleted.
    for (const std::string& path : paths)
        EXPECT_NE(FileResult(path), 0) << path;
    EXPECT_EQ(run_.resultCode, 1);
    EXPECT_EQ(run_.Statistics().deletedFiles, 0);
}

TEST_F(FileDeleterTest, AStoppedRunDeletesNothing) {
    const std::string path = File(Target("old/copy.txt"));
    ListFile(path, 1);
    ListDirectory(Target("old/"));
    // The stop is set before the call, so every entry, file or directory, ends with kCancelled.
    run_.stop = true;

    DeleteFiles(run_);

    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(FileResult(path), err::kCancelled);
    EXPECT_EQ(DirectoryResult(Target("old/")), err::kCancelled);
}

// The list is made before the copies and the confirmation: a copy whose
// source came back meanwhile is kept, without failing the run, while one
// whose source name now holds a directory still goes.
TEST_F(FileDeleterTest, ACopyWhoseSourceReappearedIsKept) {
    // With the full path layout, a copy's path is its source path placed below the target root.
    run_.job.subdirectories = CBackupJob::kLayoutFullPath;
    run_.commonDirectory = CFileName(Base("src/"));
    const std::string source = File(Base("src/back.txt"));
    fs::create_directories(Utf8Path(Base("src/nowdir.txt")));
    // The full path layout keeps a path below its root ("/", or "C:\\").
    const size_t root = test::kSeparator == '/' ? 1 : 3;
    // Each copy lies at the target root followed by the source path without its root, which is
    // where the full path layout puts it.
    const std::string back = File(target_ + source.substr(root));
    const std::string nowDirectory = File(target_ + Base("src/nowdir.txt").substr(root));
    ListFile(back, 1);
    ListFile(nowDirectory, 1);

    DeleteFiles(run_);

    EXPECT_TRUE(Exists(back));
    // The source is back as a file, so the copy stays with kFileExists, which does not fail the
    // run.
    EXPECT_EQ(FileResult(back), err::kFileExists);
    EXPECT_FALSE(Exists(nowDirectory));
    // Where the source name now holds a directory, the copy is deleted as usual.
    EXPECT_EQ(FileResult(nowDirectory), 0);
    EXPECT_EQ(run_.resultCode, 0);
}

}  // namespace
}  // namespace vm
