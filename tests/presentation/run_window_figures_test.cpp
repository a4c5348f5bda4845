/*
 * Checks the figures the run window shows: elapsed time, file counts with sizes, copy speed and
 * remaining time, power choices and the status at the end of a run. UpdateSpeedFigures reads a
 * RunStatistics and advances its speedPosition in a ring of ten speed slots, whose mean is shown
 * while the copy runs. RefreshStatisticsFigures formats a RunState's statistics in one go and
 * writes that position back. The remaining helpers map run options and result codes to buttons,
 * colors, messages and whether the window closes itself.
 */
#include "presentation/run/run_window_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/string_table.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/run_state.h"

namespace vm {
namespace {

using o = RunOptions;
constexpr std::int64_t kMiB = 1048576;

// Milliseconds are cut down to whole seconds, and hours are not limited to two digits.
TEST(RunWindowFigures, ElapsedTimeCountsWholeSecondsMinutesAndHours) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},         {999, "00:00:00"},        {1000, "00:00:01"},
        {59999, "00:00:59"},     {61000, "00:01:01"},      {3599999, "00:59:59"},
        {3600000, "01:00:00"},   {3661500, "01:01:01"},    {90061000, "25:01:01"},
        {359999000, "99:59:59"}, {360000000, "100:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatElapsedTime(c.ms), c.text) << c.ms;
}

// Sizes are shown in MiB to one decimal, rounded: 104857 bytes is just under 0.1 MiB and shows as
// 0.1.
TEST(RunWindowFigures, CountsShowFilesAndMebibytes) {
    const struct {
        std::int32_t count;
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, 0, "0 (0.0 MiB)"},
        {1, 104857, "1 (0.1 MiB)"},
        {3, 3 * kMiB / 2, "3 (1.5 MiB)"},
        {120000, 5 * 1024 * kMiB, "120000 (5120.0 MiB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileCount(c.count, c.bytes), c.text);
    EXPECT_EQ(FormatPercentage(0), "0 %");
    EXPECT_EQ(FormatPercentage(100), "100 %");
}

// One refresh of the speed: the copy times and bytes at that moment.
struct SpeedCase {
    // A copyStart or copyEnd of -1 marks a copy that has not started or has not ended.
    const char* what;
    std::int64_t copyStart;
    std::int64_t copyEnd;
    std::int64_t elapsedMs;
    std::int64_t bytesCopiedInclCurrent;
    std::int64_t copiedBytes;
    std::int64_t bytesToCopy;
    std::int64_t bytesProcessedInclCurrent;
    const char* speed;
    const char* remaining;
    bool advances;  // the sample position moves on
};

TEST(RunWindowFigures, SpeedAndRemainingTimeOfOneRefresh) {
    // Without a copy, or with a copy of zero length, the figures stay dashes and the ring keeps
    // its position. Every other refresh moves it from 9 around to 0.
    const SpeedCase cases[] = {
        {"before the copy", -1, -1, 5000, 0, 0, 0, 0, "--- MiB/s", "--:--:--", false},
        {"copy took no time", 700, 700, 5000, 10 * kMiB, 10 * kMiB, 10 * kMiB, 10 * kMiB,
         "--- MiB/s", "--:--:--", false},
        {"copy starts this instant", 1000, -1, 1000, 0, 0, 8 * kMiB, 0, "0.0 MiB/s", "--:--:--",
         true},
        {"first refresh of a copy", 0, -1, 1000, 10 * kMiB, 10 * kMiB, 30 * kMiB + kMiB / 2,
         10 * kMiB, "1.0 MiB/s", "00:00:20", true},
        {"nothing copied yet", 0, -1, 1000, 0, 0, 30 * kMiB, 0, "0.0 MiB/s", "--:--:--", true},
        {"after the copy", 1000, 3000, 9000, 4 * kMiB, 4 * kMiB, 4 * kMiB, 4 * kMiB, "2.0 MiB/s",
         "00:00:00", true},
        {"after a copy that copied nothing", 1000, 3000, 9000, 0, 0, 4 * kMiB, 4 * kMiB,
         "0.0 MiB/s", "--:--:--", true},
    };
    // In the first refresh, 10 MiB in one second fill one slot, so the mean of ten is 1.0 MiB/s.
    // The 20.5 MiB left at that speed take 20.5 s, shown as 00:00:20.
    for (const SpeedCase& c : cases) {
        RunStatistics s;
        s.copyStart = c.copyStart;
        s.copyEnd = c.copyEnd;
        s.elapsedMs = c.elapsedMs;
        s.bytesCopiedInclCurrent = c.bytesCopiedInclCurrent;
        s.copiedBytes = c.copiedBytes;
        s.bytesToCopy = c.bytesToCopy;
        s.bytesProcessedInclCurrent = c.bytesProcessedInclCurrent;
        // Starting at the last slot makes the wrap to 0 visible.
        s.speedPosition = 9;
        // Once the copy has ended, the speed is the copied bytes over copyEnd minus copyStart: 4
        // MiB in 2 s gives 2.0 MiB/s, not a rate over the nine elapsed seconds. The remaining time
        // is then zero unless that speed is zero.
        const SpeedFigures figures = UpdateSpeedFigures(s);
        EXPECT_EQ(figures.speed, c.speed) << c.what;
        EXPECT_EQ(figures.remaining, c.remaining) << c.what;
        EXPECT_EQ(s.speedPosition, c.advances ? 0 : 9) << c.what;
    }
}

// A copy at a steady 1 MiB/s: the shown speed is the mean of ten slots, so it
// starts at a tenth and reaches the real speed at the tenth refresh; the ring
// then wraps and the speed stays.
TEST(RunWindowFigures, FirstRefreshesGrowTowardsTheRealSpeed) {
    RunStatistics s;
    s.copyStart = 0;
    // A twentieth of a MiB more keeps the remaining seconds off whole numbers.
    s.bytesToCopy = 100 * kMiB + kMiB / 20;
    const struct {
        const char* speed;
        const char* remaining;
    } expected[] = {
        {"0.1 MiB/s", "00:16:30"}, {"0.2 MiB/s", "00:08:10"}, {"0.3 MiB/s", "00:05:23"},
        {"0.4 MiB/s", "00:04:00"}, {"0.5 MiB/s", "00:03:10"}, {"0.6 MiB/s", "00:02:36"},
        {"0.7 MiB/s", "00:02:12"}, {"0.8 MiB/s", "00:01:55"}, {"0.9 MiB/s", "00:01:41"},
        {"1.0 MiB/s", "00:01:30"}, {"1.0 MiB/s", "00:01:29"}, {"1.0 MiB/s", "00:01:28"},
    };
    // At refresh 1, 99.05 MiB are left at 0.1 MiB/s, which is 990.5 s shown as 00:16:30. At
    // refresh 10, 90.05 MiB at 1.0 MiB/s give 00:01:30.
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        s.elapsedMs = (i + 1) * 1000;
        s.bytesCopiedInclCurrent = (i + 1) * kMiB;
        s.bytesProcessedInclCurrent = s.bytesCopiedInclCurrent;
        const SpeedFigures figures = UpdateSpeedFigures(s);
        EXPECT_EQ(figures.speed, expected[i].speed) << "refresh " << i + 1;
        EXPECT_EQ(figures.remaining, expected[i].remaining) << "refresh " << i + 1;
        // The position wraps to 0 at the tenth refresh.
        EXPECT_EQ(s.speedPosition, (i + 1) % 10);
    }
}

TEST(RunWindowFigures, RemainingTimeCountsHours) {
    RunStatistics s;
    s.copyStart = 0;
    s.elapsedMs = 1000;
    s.bytesCopiedInclCurrent = 10 * kMiB;  // one sample of 10 MiB/s: shown 1 MiB/s
    s.bytesProcessedInclCurrent = 10 * kMiB;
    s.bytesToCopy = (10 + 3725) * kMiB + kMiB / 2;
    // 3725.5 MiB left at 1 MiB/s is 3725 whole seconds: 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(UpdateSpeedFigures(s).remaining, "01:02:05");
}

TEST(RunWindowFigures, RefreshReadsTheRunUnderItsLock) {
    RunState run;
    // UpdateStatistics passes the run's statistics to the callback to change.
    run.UpdateStatistics([](RunStatistics& s) {
        s.elapsedMs = 61000;
        s.totalFiles = 4;
        s.totalBytes = 4 * kMiB;
        s.filesToCopy = 2;
        s.bytesToCopy = kMiB;
        s.copiedFiles = 1;
        s.copiedBytes = kMiB / 2;
        s.filesToDelete = 3;
        s.bytesToDelete = 3 * kMiB / 10;
        s.deletedFiles = 2;
        s.deletedBytes = kMiB / 5;
        s.copyStart = 1000;
        s.copyEnd = 2000;
    });
    const StatisticsFigures f = RefreshStatisticsFigures(run);
    EXPECT_EQ(f.elapsedTime, "00:01:01");
    EXPECT_EQ(f.totalFiles, "4 (4.0 MiB)");
    EXPECT_EQ(f.filesToCopy, "2 (1.0 MiB)");
    EXPECT_EQ(f.copiedFiles, "1 (0.5 MiB)");
    // 3 * kMiB / 10 truncates to 314572 bytes, which still shows as 0.3 MiB after rounding.
    EXPECT_EQ(f.filesToDelete, "3 (0.3 MiB)");
    EXPECT_EQ(f.deletedFiles, "2 (0.2 MiB)");
    // The copy has ended, so the speed is the copied half MiB over its one second.
    EXPECT_EQ(f.speed.speed, "0.5 MiB/s");
    EXPECT_EQ(f.speed.remaining, "00:00:00");
    // The refresh writes the advanced ring position back into the run.
    EXPECT_EQ(run.Statistics().speedPosition, 1);
}

TEST(RunWindowFigures, PowerButtonsAndOptions) {
    const struct {
        RunOptions options;
        PowerChoice checked;
    } opening[] = {
        {o::kNone, PowerChoice::kOn},
        {o::kExitWhenDone | o::kQuiet, PowerChoice::kOn},
        {o::kStandby, PowerChoice::kStandby},
        {o::kStandby | o::kHibernate, PowerChoice::kHibernate},
        {o::kPowerBits, PowerChoice::kOff},
        {o::kPowerOff | o::kQuiet, PowerChoice::kOff},
    };
    // Only the power bits decide the button: other options leave it on On, and hibernate wins over
    // standby when both are set.
    for (const auto& c : opening)
        EXPECT_EQ(PowerChoiceOf(c.options), c.checked) << Bits(c.options);

    const struct {
        RunOptions before;
        PowerChoice clicked;
        RunOptions after;
    } clicks[] = {
        {static_cast<RunOptions>(0x3F), PowerChoice::kOn,
         o::kExitWhenDone | o::kQuiet | o::kRebuildArchives},
        {o::kExitWhenDone | o::kStandby, PowerChoice::kOff, o::kExitWhenDone | o::kPowerOff},
        {o::kPowerOff | o::kHibernate, PowerChoice::kStandby, o::kStandby},
        {o::kNone, PowerChoice::kHibernate, o::kHibernate},
    };
    // A click clears every power bit and sets the clicked one, keeping all other options; On sets
    // none.
    for (const auto& c : clicks)
        EXPECT_EQ(WithPowerChoice(c.before, c.clicked), c.after) << Bits(c.before);
}

TEST(RunWindowFigures, StatusAtTheEnd) {
    // Until the run has finished, the status keeps the button face whatever the code. Afterwards 0
    // means success and any other code failure.
    EXPECT_EQ(StatusBackgroundOf(false, 0), StatusBackground::kButtonFace);
    EXPECT_EQ(StatusBackgroundOf(false, 1), StatusBackground::kButtonFace);
    EXPECT_EQ(StatusBackgroundOf(true, 0), StatusBackground::kSuccess);
    EXPECT_EQ(StatusBackgroundOf(true, 1), StatusBackground::kFailure);
    EXPECT_EQ(StatusBackgroundOf(true, 100), StatusBackground::kFailure);

    EXPECT_EQ(FinalStatusText(std::string(LoadText(TextId::kStatusBothFinished)), 0),
              "Backup and cleanup finished! (No error)");
    EXPECT_EQ(FinalStatusText(std::string(LoadText(TextId::kStatusInterrupted)), kResultAborted),
              "Backup process interrupted (Backup aborted)");
    // A code without a text leaves the parentheses empty.
    EXPECT_EQ(FinalStatusText("Backup finished!", 42), "Backup finished! ()");
}

TEST(RunWindowFigures, EndMessagesAndSelfClosing) {
    const std::string notSpecified(LoadText(TextId::kTargetNotSpecifiedMessage));
    const struct {
        int code;
        const char* runMessage;
        RunOptions options;
        std::string message;
        bool closes;
    } cases[] = {
        {kResultNoError, "", o::kNone, "", false},
        {kResultErrors, "", o::kNone, "", false},
        {kResultTargetNotSpecified, "", o::kNone, notSpecified, false},
        {kResultTargetNotSpecified, "", o::kQuiet, "", false},
        {kResultTargetNotSpecified, "", o::kStandby, "", true},
        {kResultTargetNotSpecified, "", o::kExitWhenDone, notSpecified, true},
        {kResultPasswordTooLong, "", o::kNone,
         std::string(LoadText(TextId::kTargetPasswordTooLongMessage)), false},
        {kResultTargetOverlapsSource, "The target /a/ overlaps /a/b/", o::kNone,
         "The target /a/ overlaps /a/b/", false},
        {kResultInvalidPath, "", o::kNone, std::string(LoadText(TextId::kNoIncludes)), false},
        {kResultAborted, "", o::kNone, "", true},
        {kResultNoError, "", o::kHibernate | o::kQuiet, "", true},
    };
    // The target-not-specified message is dropped for quiet and power options but kept with
    // exit-when-done. That result closes the window with standby or exit-when-done, an aborted run
    // always closes it, and a clean run closes it with a power option.
    for (const auto& c : cases) {
        EXPECT_EQ(RunEndMessage(c.code, c.runMessage, c.options), c.message) << c.code;
        EXPECT_EQ(ClosesItselfAtEnd(c.code, c.options), c.closes) << c.code;
    }
}

}  // namespace
}  // namespace vm
