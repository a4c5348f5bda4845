// A target whose usual drive is missing, and the user who has moved it on
// purpose: asked once, the new place is remembered and asked about no more.

#include "presentation/run/target_move_question.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../engine/recording_run_listener.h"
#include "../engine/scan_test_tree.h"
#include "app/backup_run_phases.h"
#include "base/string_table.h"
#include "engine/run_controller.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/target_drive_memory.h"
#include "settings/settings.h"
#include "support/native_path.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// A job backing up src/ to media/disk/backup/ of a fresh tree, whose
// settings file lies in settings/ of the tree.
class TargetMoveQuestionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        tree_.File("src/a.txt", "content");
        job_.jobPath = tree_.Root() + "Nightly.vmj";
        job_.directories.AddInclude(tree_.Dir("src"));
        job_.targetType = CBackupJob::kTargetFixedPath;
        job_.targetFixedPath = Disk() + test::NativePath("backup/");
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.logTarget = CBackupJob::kLogNone;
        settingsPath_ = tree_.Dir("settings") + "Vaultmoor.ini";
        ASSERT_TRUE(settings_.Save(settingsPath_));
    }

    // Where the job's external disk is usually mounted: a plain directory
    // here, so the target below it lies on the drive that holds the tree.
    std::string Disk() const { return tree_.Root() + test::NativePath("media/disk/"); }
    const CTargetDriveMemory Memory() const {
        return CTargetDriveMemory(CTargetDriveMemory::FileBeside(settingsPath_));
    }

    // Runs a backup to its end and keeps the run's question.
    int Run(RunOptions options = RunOptions::kNone) {
        test::RecordingRunListener listener;
        CBackupRunPhases phases(settings_);
        RunController controller(listener, phases);
        EXPECT_TRUE(controller.Start(job_, RunOperation::kBackup, options));
        EXPECT_TRUE(controller.WaitForWorker(std::chrono::seconds(60)));
        question_ = std::make_unique<CTargetMoveQuestion>(controller.State(), settingsPath_);
        message_ = controller.State().resultMessage;
        return controller.WorkerResult();
    }

    test::ScanTestTree tree_;
    CBackupJob job_;
    CSettings settings_;
    std::string settingsPath_;
    std::unique_ptr<CTargetMoveQuestion> question_;  // of the last run
    std::string message_;
};

TEST_F(TargetMoveQuestionTest, MovedTargetIsConfirmedOnceAndThenRemembered) {
    // The last run backed up to a disk mounted at media/disk/.
    VolumeIdentity disk;
    disk.mountPoint = fs::weakly_canonical(test::Utf8Path(Disk())).string();
    if (disk.mountPoint.back() != test::kSeparator)
        disk.mountPoint += test::kSeparator;
    disk.uuid = "1111-aaaa";
    disk.fsType = "ext4";
    disk.label = "BACKUP";
    ASSERT_TRUE(Memory().Remember(job_.jobPath, disk));

    // Unattended runs end without a question.
    EXPECT_EQ(Run(RunOptions::kQuiet), kResultTargetDriveNotFound);
    EXPECT_FALSE(question_->IsDue());
    EXPECT_FALSE(question_->Confirm());

    EXPECT_EQ(Run(), kResultTargetDriveNotFound);
    EXPECT_FALSE(fs::exists(test::Utf8Path(Disk() + "backup")));
    ASSERT_TRUE(question_->IsDue());
    EXPECT_NE(question_->Text().find("BACKUP"), std::string::npos) << question_->Text();
    EXPECT_NE(question_->Text().find(message_), std::string::npos);
    EXPECT_NE(question_->Text().find(LoadText(TextId::kForgetDriveQuestion)), std::string::npos);

    // Yes: the drive is forgotten, the run goes to the new place and
    // remembers the drive it is on now.
    ASSERT_TRUE(question_->Confirm());
    EXPECT_FALSE(Memory().Recall(job_.jobPath));
    EXPECT_EQ(Run(), kResultNoError);
    EXPECT_FALSE(question_->IsDue());
    EXPECT_TRUE(fs::exists(test::Utf8Path(Disk() + test::NativePath("backup/a.txt"))));
    const std::optional<VolumeIdentity> now = Memory().Recall(job_.jobPath);
    ASSERT_TRUE(now);
    EXPECT_NE(now->uuid, disk.uuid);

    // Asked once: the next runs go on without a question.
    EXPECT_EQ(Run(), kResultNoError);
    EXPECT_FALSE(question_->IsDue());
}

TEST_F(TargetMoveQuestionTest, OtherTargetProblemsAskNothing) {
    job_.targetFixedPath.clear();
    EXPECT_EQ(Run(), kResultTargetNotSpecified);
    EXPECT_FALSE(question_->IsDue());
    EXPECT_FALSE(question_->Confirm());
}

}  // namespace
}  // namespace vm
