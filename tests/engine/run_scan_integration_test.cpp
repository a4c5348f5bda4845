/*
 * Runs a backup job from start to end through RunController with CScanPhases on a small temporary
 * tree. It checks the result code, the resolved target, the backup set, the statistics and the
 * order of listener events. The fixture creates two files under src, of 3 and 2 bytes, and sets a
 * fixed-path target that contains the $JOB_NAME$ placeholder. Run() starts the controller quietly,
 * waits for the worker and copies the controller's state into fields that the tests compare.
 * Passing a StoppingListener to Run() makes the first directory-change callback request a stop,
 * which covers the abort path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/text_id.h"
#include "engine/run_controller.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/scan_phases.h"
#include "recording_run_listener.h"
#include "scan_test_tree.h"
#include "support/native_path.h"

namespace vm {
namespace {

using test::RecordingRunListener;
using test::ScanTestTree;
using Event = RecordingRunListener::Event;
using Kind = RecordingRunListener::Kind;

// Upper bound for WaitForWorker, so a run that never ends fails the test instead of hanging it.
constexpr auto kRunTimeout = std::chrono::seconds(30);

Event Status(TextId textId) {
    return RecordingRunListener::StatusEvent(textId);
}
Event Only(Kind kind) {
    return {kind};
}
Event Finished(int resultCode) {
    return RecordingRunListener::FinishedEvent(resultCode);
}

// A listener that stops the run from inside its first directory change.
class StoppingListener : public RecordingRunListener {
public:
    void DirectoryChanged() override {
        RecordingRunListener::DirectoryChanged();
        // The pointer is cleared after the first stop request, so later directory changes are only
        // recorded and RequestStop is called at most once.
        if (controller != nullptr) {
            controller->RequestStop();
            controller = nullptr;
        }
    }
    RunController* controller = nullptr;
};

class RunScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        src_ = tree_.Dir("src");
        tree_.File("src/a.txt", "abc");
        tree_.File("src/sub/b.txt", "de");
        // The base name "Nightly" of this path is what the first test expects in place of
        // $JOB_NAME$, giving target/Nightly/.
        job_.jobPath = "/jobs/Nightly.vmj";
        job_.targetType = CBackupJob::kTargetFixedPath;
        job_.targetFixedPath = tree_.Root() + test::NativePath("target/$JOB_NAME$");
        job_.directories.AddInclude(src_);
    }

    // Runs the job to its end with the scan phases (the others do nothing).
    void Run(RecordingRunListener& listener, StoppingListener* stopper = nullptr) {
        TargetEnvironment environment;
        environment.programPath = "/usr/bin/vaultmoor";
        CScanPhases phases(ScanSettings{}, environment, PlaceholderValues{});
        RunController controller(listener, phases);
        // The stopper gets the controller before Start so that its callback can reach the
        // controller while the run is in progress.
        if (stopper != nullptr)
            stopper->controller = &controller;
        // Inside this void helper, a failing ASSERT returns only from Run, and the fields keep
        // their defaults, for example result_ stays -1.
        ASSERT_TRUE(controller.Start(job_, RunOperation::kBackup, RunOptions::kQuiet));
        ASSERT_TRUE(controller.WaitForWorker(kRunTimeout));
        // The state is copied into fixture fields here because controller is a local and is gone
        // once Run returns.
        result_ = controller.WorkerResult();
        const RunState& run = controller.State();
        targetRoot_ = run.targetRoot;
        commonDirectory_ = run.commonDirectory.Path();
        for (const ENTRY& entry : run.backupSet)
            backupSet_.push_back(entry.Path.Str());
        accessErrors_ = run.accessErrorList.Size();
        statistics_ = run.Statistics();
    }

    ScanTestTree tree_;
    std::string src_;
    CBackupJob job_;
    // -1 shows that Run never reached WorkerResult.
    int result_ = -1;
    std::string targetRoot_;
    std::string commonDirectory_;
    std::vector<std::string> backupSet_;
    std::ptrdiff_t accessErrors_ = 0;
    RunStatistics statistics_;
};

TEST_F(RunScanTest, RunResolvesTheTargetAndScansInOrder) {
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    RecordingRunListener listener;
    Run(listener);

    EXPECT_EQ(result_, kResultNoError);
    EXPECT_EQ(targetRoot_, tree_.Root() + test::NativePath("target/Nightly/"));
    EXPECT_TRUE(std::filesystem::is_directory(test::Utf8Path(targetRoot_)));
    EXPECT_EQ(commonDirectory_, src_);
    EXPECT_EQ(backupSet_,
              (std::vector<std::string>{src_ + "a.txt", src_ + test::NativePath("sub/b.txt")}));
    EXPECT_EQ(statistics_.totalFiles, 2);
    // 5 bytes is "abc" (3) plus "de" (2).
    EXPECT_EQ(statistics_.totalBytes, 5);
    EXPECT_TRUE(statistics_.sourceScanComplete);
    // There are two directory events, one for src and one for src/sub, and the later phases still
    // post their status texts in order.
    EXPECT_EQ(listener.EventsWithoutStatistics(),
              (std::vector<Event>{
                  RecordingRunListener::ProgressEvent(0), Status(TextId::kStatusScanningSources),
                  Only(Kind::kDirectory), Only(Kind::kDirectory), Status(TextId::kStatusChecking),
                  Status(TextId::kStatusCopying), Status(TextId::kStatusSettingFolderTimes),
                  Status(TextId::kStatusWritingLog), Status(TextId::kStatusBackupFinished),
                  Finished(kResultNoError), Only(Kind::kEnded)}));
}

TEST_F(RunScanTest, TargetProblemEndsTheRunBeforeTheScan) {
    // With targetType 5, target resolution is expected to end the run with
    // kResultTargetNotSpecified before any scan status or directory event.
    job_.targetType = 5;
    RecordingRunListener listener;
    Run(listener);

    EXPECT_EQ(result_, kResultTargetNotSpecified);
    EXPECT_TRUE(backupSet_.empty());
    EXPECT_FALSE(statistics_.sourceScanComplete);
    EXPECT_EQ(listener.EventsWithoutStatistics(),
              (std::vector<Event>{RecordingRunListener::ProgressEvent(0),
                                  Status(TextId::kStatusInterrupted),
                                  Finished(kResultTargetNotSpecified), Only(Kind::kEnded)}));
}

TEST_F(RunScanTest, UnreadableSourceMakesTheRunEndWithErrors) {
    // This directory does not exist on disk, so it adds exactly one access error, while the two
    // real files under src are still scanned and the result becomes kResultErrors.
    job_.directories.AddInclude(tree_.Root() + test::NativePath("unplugged/"));
    RecordingRunListener listener;
    Run(listener);

    EXPECT_EQ(result_, kResultErrors);
    EXPECT_EQ(accessErrors_, 1);
    EXPECT_EQ(backupSet_.size(), 2u);
    EXPECT_TRUE(statistics_.sourceScanComplete);
}

TEST_F(RunScanTest, StopDuringTheScanAbortsTheRun) {
    StoppingListener listener;
    Run(listener, &listener);

    EXPECT_EQ(result_, kResultAborted);
    EXPECT_TRUE(backupSet_.empty());
    EXPECT_FALSE(statistics_.sourceScanComplete);
    // The stop fires on the first directory event, so only one kDirectory appears, and writing the
    // log is still reported before the interrupted status.
    EXPECT_EQ(
        listener.EventsWithoutStatistics(),
        (std::vector<Event>{RecordingRunListener::ProgressEvent(0),
                            Status(TextId::kStatusScanningSources), Only(Kind::kDirectory),
                            Status(TextId::kStatusWritingLog), Status(TextId::kStatusInterrupted),
                            Finished(kResultAborted), Only(Kind::kEnded)}));
}

}  // namespace
}  // namespace vm
