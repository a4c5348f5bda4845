#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/file_checker.h"
#include "engine/file_copier.h"
#include "engine/folder_metadata.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "engine/scan_phases.h"
#include "engine/target_mapping.h"
#include "platform/file_system.h"
#include "recording_run_listener.h"
#include "scan_test_tree.h"
#include "support/native_path.h"

namespace vm::test {

// A backup of a real source tree "src/" into the target root "dst/" of a
// temporary directory, in the layout below the common directory, so that
// "src/a/b.txt" lands in "dst/a/b.txt". Each StartRun begins a fresh run
// with a real source scan; the phases are then called one by one.
class CopyTestRun {
public:
    // An old time for files and folders, so that every test controls which
    // side is newer.
    static constexpr std::int64_t kBaseTime = 1'600'000'000;

    CopyTestRun() {
        source_ = tree_.Dir("src");
        targetRoot_ = tree_.Root() + NativePath("dst/");
        job_.directories.AddInclude(source_);
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    }

    bool Ok() const { return tree_.Ok(); }
    CBackupJob& Job() { return job_; }
    RunState& Run() { return run_; }
    RecordingRunListener& Listener() { return *listener_; }
    const CTargetMapping& Mapping() const { return mapping_; }

    // Paths below "src/" and "dst/"; `relative` separates with '/'.
    std::string Source(std::string_view relative = {}) const {
        return source_ + NativePath(relative);
    }
    std::string Target(std::string_view relative = {}) const {
        return targetRoot_ + NativePath(relative);
    }
    std::string SourceFile(std::string_view relative, std::string_view content,
                           std::int64_t time = kBaseTime) const {
        const std::string path = tree_.File("src/" + std::string(relative), content);
        SetLastWriteTime(path, FileTime{time, 0});
        return path;
    }
    std::string TargetFile(std::string_view relative, std::string_view content,
                           std::int64_t time = kBaseTime) const {
        const std::string path = tree_.File("dst/" + std::string(relative), content);
        SetLastWriteTime(path, FileTime{time, 0});
        return path;
    }
    std::string SourceDir(std::string_view relative) const {
        return tree_.Dir("src/" + std::string(relative));
    }
    std::string TargetDir(std::string_view relative) const {
        return tree_.Dir("dst/" + std::string(relative));
    }

    // A fresh run of the job: the state reset, the target root created and
    // the sources scanned into BackupSet and FolderList.
    void StartRun(RecordingRunListener* listener = nullptr) {
        ownListener_ = std::make_unique<RecordingRunListener>();
        listener_ = listener != nullptr ? listener : ownListener_.get();
        run_.job = job_;
        run_.listener = listener_;
        run_.Reset();
        run_.runOperation = RunOperation::kBackup;
        run_.targetRoot = targetRoot_;
        run_.commonDirectory = CFileName(source_);
        ASSERT_EQ(CreatePath(targetRoot_), 0);
        mapping_ = CTargetMapping(TargetLayout::FromJob(job_), targetRoot_, source_);
        ScanRunSources(run_, ScanSettings{});
        ASSERT_TRUE(run_.Statistics().sourceScanComplete);
    }

    void Check() { CheckFiles(run_, mapping_); }
    void Copy() { CopyFiles(run_, mapping_); }
    void Folders() { SetFolderMetadata(run_, mapping_); }
    // A whole backup run: scan, check, copy and folder phase.
    void Backup() {
        StartRun();
        Check();
        Copy();
        Folders();
    }

    // The CopyList entry of a source file given relative to "src/".
    const ENTRY* CopyEntry(std::string_view relative) const {
        const std::ptrdiff_t index = run_.copyList.Find(Source(relative));
        return index >= 0 ? &run_.copyList[index] : nullptr;
    }

private:
    ScanTestTree tree_;
    std::string source_;
    std::string targetRoot_;
    CBackupJob job_;
    std::unique_ptr<RecordingRunListener> ownListener_;
    RecordingRunListener* listener_ = nullptr;
    RunState run_;
    CTargetMapping mapping_;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
    FileInfo info;
    return QueryFileInfo(path, info) == 0;
}

inline FileInfo InfoOf(const std::string& path) {
    FileInfo info;
    EXPECT_EQ(QueryFileInfo(path, info), 0) << path;
    return info;
}

}  // namespace vm::test
