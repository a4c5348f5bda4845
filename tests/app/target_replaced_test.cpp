// A run works in the target directory it checked at its start. A target
// replaced meanwhile by a link into a source directory (while a
// confirmation list waits) takes no copies and loses nothing to the
// cleanup: the run ends with the target error and its log says why.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "../engine/recording_run_listener.h"
#include "../engine/scan_test_tree.h"
#include "app/backup_run_phases.h"
#include "engine/run_controller.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::RecordingRunListener;

// Every file and link below `root`, relative, with its content (a link's
// text); links are not followed.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            files[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[relative] = TempDir::Read(entry.path().string());
        else
            files[relative + "/"] = "";
    }
    return files;
}

struct JobCase {
    const char* name;
    bool compressed;
};

// A job over "src/" (with the directory "src/inner/") into the target
// "dst/", its logs in "logs/", backed up once. Since then "a.txt" changed
// and "gone.txt" was deleted, and "dst/stale.txt" has no source: a run
// with backup and cleanup copies one file and deletes two.
class TargetRunTest : public ::testing::TestWithParam<JobCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        tree_.File("src/a.txt", "alpha");
        tree_.File("src/gone.txt", "gone");
        tree_.File("src/inner/b.txt", "beta");
        job_.jobPath = tree_.Root() + "Nightly.vmj";
        job_.directories.AddInclude(tree_.Dir("src"));
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.cleanupFiles = CBackupJob::kCleanupDeletedFiles;
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = tree_.Dir("logs");
        if (GetParam().compressed) {
            job_.compressionEnable = true;
            job_.compressionFormat = CBackupJob::kFormat7z;
            job_.compressionLevel = 1;
            job_.granularityEnable = false;
        }
    }

    // Backs up into `target` (the job's target text) and changes the
    // sources and the target as described above.
    void PrepareTarget(const std::string& target, const std::string& targetDirectory) {
        job_.targetFixedPath = target;
        ASSERT_EQ(Run(RunOperation::kBackup), kResultNoError);
        const std::string changed = tree_.File("src/a.txt", "alpha 2");
        fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(10));
        fs::remove(tree_.Root() + "src/gone.txt");
        tree_.File(targetDirectory + "stale.txt", "stale");
        job_.backupConfirmation.confirm = true;
        job_.cleanupConfirmation.confirm = true;
    }

    // Runs the job to its end; `onConfirmation` is called with the step of
    // each confirmation before the list is answered with "continue".
    int Run(RunOperation operation, const std::function<void(RunOperation)>& onConfirmation = {}) {
        listener_ = std::make_unique<RecordingRunListener>();
        CBackupRunPhases phases(settings_);
        RunController controller(*listener_, phases);
        EXPECT_TRUE(controller.Start(job_, operation, RunOptions::kQuiet));
        int answered = 0;
        while (!controller.WaitForWorker(std::chrono::milliseconds(20))) {
            // The backup list comes before the cleanup list.
            const int cleanups = listener_->Count(CleanupConfirmation());
            if (listener_->Count(BackupConfirmation()) + cleanups > answered) {
                ++answered;
                if (onConfirmation)
                    onConfirmation(cleanups > 0 ? RunOperation::kCleanup : RunOperation::kBackup);
                controller.SetConfirmationAnswer(kAnswerContinue);
            }
        }
        logFilePath_ = phases.LogFilePath();
        return controller.WorkerResult();
    }

    int Confirmations() const {
        return listener_->Count(RecordingRunListener::Kind::kConfirmation);
    }

    static RecordingRunListener::Event BackupConfirmation() {
        return RecordingRunListener::ConfirmationEvent(RunOperation::kBackup);
    }
    static RecordingRunListener::Event CleanupConfirmation() {
        return RecordingRunListener::ConfirmationEvent(RunOperation::kCleanup);
    }

    std::string Log() const {
        return logFilePath_.empty() ? std::string() : TempDir::Read(logFilePath_);
    }

    test::ScanTestTree tree_;
    CBackupJob job_;
    CSettings settings_;
    std::unique_ptr<RecordingRunListener> listener_;  // of the last run
    std::string logFilePath_;
};

const JobCase kJobCases[] = {{"Plain", false}, {"SevenZip", true}};

std::string CaseName(const ::testing::TestParamInfo<JobCase>& info) {
    return info.param.name;
}

// --- The target replaced while a confirmation waits ----------------------------------------

class TargetReplacedTest : public TargetRunTest {};

TEST_P(TargetReplacedTest, WhileAListWaitsNothingIsWrittenToOrDeletedFromTheSource) {
    const std::string dst = tree_.Dir("dst");
    PrepareTarget(dst, "dst/");
    // What the run would write or delete, were it to follow the link.
    for (const char* name : {"a.txt", "gone.txt", "stale.txt", "-Files-.7z"})
        tree_.File(std::string("src/inner/") + name, "precious");
    const std::map<std::string, std::string> sources = Snapshot(tree_.Root() + "src");
    const std::map<std::string, std::string> copies = Snapshot(dst);

    for (const RunOperation when : {RunOperation::kBackup, RunOperation::kCleanup}) {
        SCOPED_TRACE(when == RunOperation::kBackup ? "backup list" : "cleanup list");
        const std::string checked = tree_.Root() + "dst.checked";
        const int result = Run(RunOperation::kBackupAndCleanup, [&](RunOperation step) {
            if (step != when)
                return;
            fs::rename(dst, checked);
            fs::create_directory_symlink(tree_.Root() + "src/inner", tree_.Root() + "dst");
        });

        EXPECT_EQ(result, kResultTargetChanged);
        EXPECT_EQ(Snapshot(tree_.Root() + "src"), sources);
        // Nothing was deleted from the checked directory after the change.
        EXPECT_TRUE(fs::exists(checked + "/stale.txt"));
        EXPECT_NE(Log().find(TargetChangedMessage(dst)), std::string::npos) << Log();

        // The next run finds the target where it was.
        fs::remove(tree_.Root() + "dst");
        fs::rename(checked, dst);
        if (when == RunOperation::kBackup) {
            EXPECT_EQ(Snapshot(dst), copies);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, TargetReplacedTest, ::testing::ValuesIn(kJobCases), CaseName);

// --- A target the user reaches through a link of his own -----------------------------------

class TargetThroughLinkTest : public TargetRunTest {};

TEST_P(TargetThroughLinkTest, BacksUpAndCleansUpThroughTheLinkTheUserChose) {
    tree_.Dir("real");
    tree_.Link("dst", tree_.Root() + "real");
    PrepareTarget(tree_.Root() + "dst/", "real/");

    EXPECT_EQ(Run(RunOperation::kBackupAndCleanup), kResultNoError) << Log();
    EXPECT_EQ(Confirmations(), 2);
    EXPECT_FALSE(fs::exists(tree_.Root() + "real/stale.txt"));
    if (!GetParam().compressed) {
        EXPECT_EQ(TempDir::Read(tree_.Root() + "real/a.txt"), "alpha 2");
        EXPECT_FALSE(fs::exists(tree_.Root() + "real/gone.txt"));
    } else {
        EXPECT_TRUE(fs::exists(tree_.Root() + "real/-Files-.7z"));
    }
    EXPECT_EQ(Log().find(TargetChangedMessage(tree_.Root() + "dst/")), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Jobs, TargetThroughLinkTest, ::testing::ValuesIn(kJobCases), CaseName);

}  // namespace
}  // namespace vm
