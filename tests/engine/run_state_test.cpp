/*
 * Unit tests for RunState: directory-change notifications, message boxes being suppressed for
 * unattended run options, and Reset clearing per-run state while keeping the request (operation,
 * options and job).
 */
#include "engine/run_state.h"

#include <gtest/gtest.h>

#include "base/text_id.h"
#include "engine/run_options.h"
#include "recording_run_listener.h"

namespace vm {
namespace {

using test::RecordingRunListener;

TEST(RunStateTest, DirectoryMessageOnlyWhenTheDirectoryChanges) {
    RecordingRunListener listener;
    RunState run;
    run.listener = &listener;

    // UpdateCurrentDirectory notifies only on a real change: /a/ notifies, the repeated /a/ does
    // not, and /b/ does, for 2 events. SetCurrentDirectory then notifies even though the path is
    // still /b/, for 3.
    run.UpdateCurrentDirectory("/a/");
    run.UpdateCurrentDirectory("/a/");
    run.UpdateCurrentDirectory("/b/");
    EXPECT_EQ(listener.Count(RecordingRunListener::Kind::kDirectory), 2);
    run.SetCurrentDirectory("/b/");
    EXPECT_EQ(listener.Count(RecordingRunListener::Kind::kDirectory), 3);
    EXPECT_EQ(run.CurrentDirectory(), "/b/");
}

TEST(RunStateTest, MessageBoxesOnlyForAttendedRuns) {
    // Only kNone, and the combination of kExitWhenDone with kRebuildArchives, expect a box; quiet,
    // standby, hibernate and power-off expect none.
    const struct {
        RunOptions options;
        bool shown;
    } cases[] = {
        {RunOptions::kNone, true},
        {RunOptions::kExitWhenDone | RunOptions::kRebuildArchives, true},
        {RunOptions::kQuiet, false},
        {RunOptions::kStandby, false},
        {RunOptions::kHibernate, false},
        {RunOptions::kPowerOff, false},
    };
    for (const auto& c : cases) {
        // Labels any failure with the option bits of the current case.
        SCOPED_TRACE(Bits(c.options));
        RecordingRunListener listener;
        RunState run;
        run.listener = &listener;
        run.runOptions = c.options;
        run.ShowMessageBox("Can't save", TextId::kCaptionError);
        EXPECT_EQ(listener.Boxes().size(), c.shown ? 1u : 0u);
    }
}

TEST(RunStateTest, ResetClearsTheRunButKeepsTheRequest) {
    RunState run;
    run.runOperation = RunOperation::kBackupAndCleanup;
    run.runOptions = RunOptions::kQuiet;
    run.job.description = "kept";
    run.resultCode = 100;
    run.stop = true;
    run.paused = true;
    run.waiting = true;
    run.confirmationAnswer = kAnswerCancelAll;
    run.targetRoot = "/target/";
    ENTRY entry;
    entry.Path = "/a";
    run.copyList.InsertOrReplace(entry);
    // Statistics are changed only through the UpdateStatistics callback, so the test seeds them
    // there, including a speed sample in slot 3.
    run.UpdateStatistics([](RunStatistics& s) {
        s.copiedFiles = 4;
        s.copyStart = 10;
        s.speedSamples[3] = 1.5;
        s.speedPosition = 4;
    });
    run.SetCurrentDirectory("/a/");

    run.Reset();

    EXPECT_EQ(run.runOperation, RunOperation::kBackupAndCleanup);
    EXPECT_EQ(run.runOptions, RunOptions::kQuiet);
    EXPECT_EQ(run.job.description, "kept");
    EXPECT_EQ(run.resultCode, 0);
    EXPECT_FALSE(run.stop);
    EXPECT_FALSE(run.paused);
    EXPECT_FALSE(run.waiting);
    EXPECT_EQ(run.confirmationAnswer, kAnswerContinue);
    EXPECT_TRUE(run.targetRoot.empty());
    EXPECT_TRUE(run.copyList.Empty());
    EXPECT_EQ(run.CurrentDirectory(), "");
    const RunStatistics s = run.Statistics();
    EXPECT_EQ(s.copiedFiles, 0);
    // After Reset, copyStart and copyEnd are -1 rather than 0, and the speed samples and their
    // position start from zero.
    EXPECT_EQ(s.copyStart, -1);
    EXPECT_EQ(s.copyEnd, -1);
    EXPECT_EQ(s.speedSamples[3], 0.0);
    EXPECT_EQ(s.speedPosition, 0);
    // Reset sets both timestamps to the same value.
    EXPECT_TRUE(s.startTime == s.endTime);
}

}  // namespace
}  // namespace vm
