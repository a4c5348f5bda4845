#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "cli_log.h"
#include "cli_process.h"
#include "cli_test_tree.h"
#include "job/backup_job.h"

namespace vm::test {

// A time in the past that source files get, so that copies and sources
// compare by what the test sets and not by when it runs.
inline constexpr std::time_t kSourceTime = 1700000000;

// A full path without its root ("/", "C:\\"): where the full-path layout
// puts its copy below the target.
inline std::string PathBelowRoot(const std::string& path) {
#ifdef _WIN32
    return path.substr(3);
#else
    return path.substr(1);
#endif
}

// A job "Nightly" over the source directory src/ of a fresh tree, backing
// up into dst/ (full-path layout, machine-readable logs with every part in
// the target directory, no log limit), and the runs of vaultmoor-cli on it.
// The program reads its settings from an empty configuration directory of
// the tree.
class CliJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        src_ = tree_.Dir("src");
        dst_ = tree_.Dir("dst");
        config_ = tree_.Dir("config");
        jobPath_ = tree_.Dir("jobs") + "Nightly.vmj";
        job_.targetType = CBackupJob::kTargetFixedPath;
        job_.targetFixedPath = dst_;
        job_.subdirectories = CBackupJob::kLayoutFullPath;
        job_.directories.AddInclude(src_);
        job_.logTarget = CBackupJob::kLogTargetDirectory;
        job_.logFormat = CBackupJob::kLogMachineReadable;
        job_.logContent =
            CBackupJob::kLogSummary | CBackupJob::kLogErrors | CBackupJob::kLogActions;
        job_.limitNumLogfiles = false;
    }

    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + config_, "HOME=" + config_, "LC_ALL=C.UTF-8"};
    }

    // Saves the job and runs the program with `args` and the job file.
    CliResult Run(std::vector<std::string> args) {
        EXPECT_TRUE(job_.Save(jobPath_, false));
        args.push_back(jobPath_);
        return RunCli(args, Environment());
    }

    // A source file below src/ (`relative` separates with '/') with its
    // content and time.
    std::string Source(std::string_view relative, std::string_view content = "x",
                       std::time_t time = kSourceTime) const {
        const std::string path = WriteFile(src_ + NativePath(relative), content);
        SetTime(path, time);
        return path;
    }

    // Where the job copies a path below src/ to, by its layout (one include
    // directory, so src/ is the common root of layout 2). The drive
    // directory holds the drive letter, where there is one.
    std::string Copy(std::string_view relative = "") const {
        const std::string below = NativePath(relative);
#ifdef _WIN32
        const std::string letter = src_.substr(0, 1);
#else
        const std::string letter;
#endif
        switch (job_.subdirectories) {
            case CBackupJob::kLayoutDriveDirectory:
                return dst_ + job_.drivePrefix + letter + job_.drivePostfix + kSeparator +
                       PathBelowRoot(src_) + below;
            case CBackupJob::kLayoutFullPath:
                return dst_ + PathBelowRoot(src_) + below;
            default:
                return dst_ + below;
        }
    }

    // The newest log of the job in the target directory.
    LogFile LatestLog() const {
        const std::string path = test::NewestLog(dst_, "Nightly");
        EXPECT_FALSE(path.empty()) << "no log in " << dst_;
        return ReadLog(path);
    }

    CliTestTree tree_;
    std::string src_;
    std::string dst_;
    std::string config_;
    std::string jobPath_;
    CBackupJob job_;
};

}  // namespace vm::test
