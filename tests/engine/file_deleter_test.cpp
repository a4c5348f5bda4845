#include "engine/file_deleter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/target_scanner.h"
#include "platform/file_system.h"
#include "recording_run_listener.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::RecordingRunListener;

class FileDeleterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vm_delete_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern + "/";
        target_ = base_ + "tgt/";
        fs::create_directories(target_);
        run_.listener = &listener_;
        run_.targetRoot = target_;
    }
    void TearDown() override { fs::remove_all(base_); }

    static std::string File(const std::string& path, std::string_view content = "x") {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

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
    int FileResult(const std::string& path) const {
        return run_.deleteList[run_.deleteList.Find(path)].Result;
    }
    int DirectoryResult(const std::string& path) const {
        return run_.dirDeleteList[run_.dirDeleteList.Find(path)].Result;
    }
    std::vector<std::intptr_t> Progress() const {
        std::vector<std::intptr_t> percentages;
        for (const auto& m : listener_.Messages()) {
            if (m.message == WM_RUN_PROGRESS)
                percentages.push_back(m.lParam);
        }
        return percentages;
    }

    std::string base_;
    std::string target_;
    RecordingRunListener listener_;
    RunState run_;
};

TEST_F(FileDeleterTest, WriteProtectedFilesGoOnlyWhenForced) {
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
        const std::string path = File(target_ + "copy.txt");
        ASSERT_EQ(SetReadOnly(path, c.readOnly), 0);
        EXPECT_EQ(DeleteTargetFile(path, c.force), c.result);
        EXPECT_EQ(fs::exists(path), c.result != 0);
        fs::remove(path);
    }
}

TEST_F(FileDeleterTest, AKeptReadOnlyCopyFailsTheRunUnlessWriteProtectedIsSet) {
    for (const bool writeProtected : {false, true}) {
        SCOPED_TRACE(writeProtected);
        run_.Reset();
        run_.targetRoot = target_;
        run_.job.cleanupWriteProtected = writeProtected;
        const std::string dir = target_ + "old/";
        const std::string path = File(dir + "copy.txt", "12345");
        ASSERT_EQ(SetReadOnly(path, true), 0);
        ListFile(path, 5);
        ListDirectory(dir);

        DeleteFiles(run_);

        const RunStatistics s = run_.Statistics();
        if (writeProtected) {
            EXPECT_EQ(FileResult(path), 0);
            EXPECT_EQ(DirectoryResult(dir), 0);
            EXPECT_FALSE(fs::exists(dir));
            EXPECT_EQ(run_.resultCode, 0);
            EXPECT_EQ(s.deletedFiles, 1);
            EXPECT_EQ(s.deletedBytes, 5);
        } else {
            EXPECT_EQ(FileResult(path), err::kAccessDenied);
            EXPECT_NE(DirectoryResult(dir), 0);
            EXPECT_TRUE(fs::exists(path));
            EXPECT_EQ(run_.resultCode, 1);
            EXPECT_EQ(s.deletedFiles, 0);
            EXPECT_EQ(s.deletedBytes, 0);
        }
        EXPECT_EQ(s.deleteProcessedFiles, 1);
        fs::remove_all(dir);
    }
}

TEST_F(FileDeleterTest, DirectoriesAreRemovedDeepestFirstAfterTheirFiles) {
    const std::string a = target_ + "a/";
    File(a + "1.txt", "1");
    File(a + "b/2.txt", "22");
    File(a + "b/c/3.txt", "333");
    File(a + "b/c/.3.txt.vmtmp-q1w2e3");  // left by an interrupted copy
    File(target_ + "kept/k.txt");         // taken out of the list by the user
    for (const char* file : {"a/1.txt", "a/b/2.txt", "a/b/c/3.txt"})
        ListFile(target_ + file, static_cast<std::int64_t>(fs::file_size(target_ + file)));
    for (const char* dir : {"a/", "a/b/", "a/b/c/", "kept/"})
        ListDirectory(target_ + dir);
    run_.UpdateStatistics([](RunStatistics& s) {
        s.filesToDelete = 99;  // as counted before the confirmation
        s.bytesToDelete = 999;
    });

    DeleteFiles(run_);

    EXPECT_FALSE(fs::exists(a));
    for (const char* dir : {"a/", "a/b/", "a/b/c/"})
        EXPECT_EQ(DirectoryResult(target_ + dir), 0) << dir;
    EXPECT_NE(DirectoryResult(target_ + "kept/"), 0);
    EXPECT_TRUE(fs::exists(target_ + "kept/k.txt"));
    EXPECT_EQ(run_.resultCode, 0);  // a directory that stays is no error

    const RunStatistics s = run_.Statistics();
    EXPECT_EQ(s.filesToDelete, 3);
    EXPECT_EQ(s.bytesToDelete, 6);
    EXPECT_EQ(s.deleteProcessedFiles, 3);
    EXPECT_EQ(s.deletedFiles, 3);
    EXPECT_EQ(s.deletedBytes, 6);
    EXPECT_EQ(Progress(), (std::vector<std::intptr_t>{33, 66, 100}));
}

TEST_F(FileDeleterTest, NothingOutsideTheTargetRootOrBehindALinkIsDeleted) {
    const std::string outside = base_ + "outside/";
    const std::string secret = File(outside + "secret.txt");
    fs::create_directory_symlink(outside, target_ + "link");
    const std::string paths[] = {
        secret,
        target_ + "link/secret.txt",
        target_ + "a/../../outside/secret.txt",
    };
    for (const std::string& path : paths)
        ListFile(path, 1);
    ListDirectory(outside);
    ListDirectory(target_ + "link/");

    DeleteFiles(run_);

    EXPECT_TRUE(fs::exists(secret));
    EXPECT_TRUE(fs::is_symlink(target_ + "link"));
    for (const std::string& path : paths)
        EXPECT_NE(FileResult(path), 0) << path;
    EXPECT_EQ(run_.resultCode, 1);
    EXPECT_EQ(run_.Statistics().deletedFiles, 0);
}

TEST_F(FileDeleterTest, AStoppedRunDeletesNothing) {
    const std::string path = File(target_ + "old/copy.txt");
    ListFile(path, 1);
    ListDirectory(target_ + "old/");
    run_.stop = true;

    DeleteFiles(run_);

    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(FileResult(path), err::kCancelled);
    EXPECT_EQ(DirectoryResult(target_ + "old/"), err::kCancelled);
}

// The list is made before the copies and the confirmation: a copy whose
// source came back meanwhile is kept, without failing the run, while one
// whose source name now holds a directory still goes.
TEST_F(FileDeleterTest, ACopyWhoseSourceReappearedIsKept) {
    run_.job.subdirectories = CBackupJob::kLayoutFullPath;
    run_.commonDirectory = CFileName(base_ + "src/");
    const std::string source = File(base_ + "src/back.txt");
    fs::create_directories(base_ + "src/nowdir.txt");
    const std::string back = File(target_ + source.substr(1));
    const std::string nowDirectory = File(target_ + (base_ + "src/nowdir.txt").substr(1));
    ListFile(back, 1);
    ListFile(nowDirectory, 1);

    DeleteFiles(run_);

    EXPECT_TRUE(fs::exists(back));
    EXPECT_EQ(FileResult(back), err::kFileExists);
    EXPECT_FALSE(fs::exists(nowDirectory));
    EXPECT_EQ(FileResult(nowDirectory), 0);
    EXPECT_EQ(run_.resultCode, 0);
}

}  // namespace
}  // namespace vm
