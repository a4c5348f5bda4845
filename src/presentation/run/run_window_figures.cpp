/*
 * Turns a run's statistics into the strings the run window shows. It also maps run options and
 * result codes to the window's power buttons, status colour, end message and self-closing rule. A
 * refresh goes through RefreshStatisticsFigures, which has the run state call StatisticsFiguresOf
 * on the locked statistics. That function formats each count and then calls UpdateSpeedFigures,
 * the only step that writes back into the statistics: it fills a slot of the speed ring and moves
 * the ring's position. Because every refresh advances the ring, the speed shown depends on how
 * often refreshes come.
 */
#include "presentation/run/run_window_figures.h"

#include <algorithm>
#include <numeric>

#include "app/run_request.h"
#include "base/str_printf.h"
#include "base/string_table.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/run_state.h"

namespace vm {

namespace {

constexpr double kBytesPerMiB = 1048576.0;
// Bytes per millisecond that make one MiB per second.
constexpr double kMiBPerSecondInBytesPerMs = 1048.576;
// Below this the speed counts as none and no time can be estimated.
constexpr double kNoSpeed = 0.000001;

// Each part is cast to int and printed with at least two digits, so 125 hours shows as
// "125:00:00".
std::string FormatHms(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
    return StrPrintf("%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                     static_cast<int>(seconds));
}

}  // namespace

std::string FormatElapsedTime(std::int64_t ms) {
    // Minutes and seconds are what is left after whole hours and whole minutes. For example,
    // 3723500 ms gives 1 hour, (3723 - 3600) / 60 = 2 minutes and 3723 - 62 * 60 = 3 seconds,
    // shown as "01:02:03".
    const std::int64_t hours = ms / 3600000;
    const std::int64_t minutes = (ms / 1000 - hours * 3600) / 60;
    const std::int64_t seconds = ms / 1000 - (ms / 60000) * 60;
    return FormatHms(hours, minutes, seconds);
}

std::string FormatFileCount(std::int32_t count, std::int64_t bytes) {
    // Bytes are shown in MiB with one decimal: 5 files of 1572864 bytes give "5 (1.5 MiB)".
    return StrPrintf("%d (%.1f MiB)", static_cast<int>(count),
                     static_cast<double>(bytes) / kBytesPerMiB);
}

std::string FormatPercentage(int percentage) {
    return StrPrintf("%d %%", percentage);
}

SpeedFigures UpdateSpeedFigures(RunStatistics& s) {
    // A negative copyStart means the copy phase has not started yet.
    const std::int64_t start = s.copyStart;
    const std::int64_t end = s.copyEnd;
    const std::int64_t elapsed = s.elapsedMs;
    // The copy phase has not begun, or it took no time.
    if (start < 0 || start == end)
        return {"--- MiB/s", "--:--:--"};

    // A negative copyEnd means the copy is still running; otherwise both ends are known and the
    // final average is used.
    const bool copying = end < 0;
    double speed = 0.0;
    if (copying) {
        // Until the elapsed time passes copyStart no sample is written and the speed stays 0,
        // which shows "--:--:--"; the ring position still advances below.
        if (start < elapsed) {
            // The sample is the average since the copy began, in MiB/s: 10485760 bytes over 5000
            // ms gives 10485760 / (5000 * 1048.576) = 2.0.
            s.speedSamples[static_cast<size_t>(s.speedPosition)] =
                static_cast<double>(s.bytesCopiedInclCurrent) /
                (static_cast<double>(elapsed - start) * kMiBPerSecondInBytesPerMs);
            // Slots not written yet count as 0: the speed shown grows
            // towards the real one during the first refreshes.
            speed = std::accumulate(s.speedSamples.begin(), s.speedSamples.end(), 0.0) /
                    RunStatistics::kSpeedSamples;
        }
    } else {
        // After the copy, the speed is the plain average of copiedBytes over the whole copy phase,
        // with no smoothing.
        speed = static_cast<double>(s.copiedBytes) /
                (static_cast<double>(end - start) * kMiBPerSecondInBytesPerMs);
    }
    // The position moves on every call past the early return, even when no sample was written, and
    // wraps to 0 after the last slot.
    s.speedPosition = (s.speedPosition + 1) % RunStatistics::kSpeedSamples;

    SpeedFigures figures;
    figures.speed = StrPrintf("%.1f MiB/s", speed);
    if (speed <= kNoSpeed) {
        figures.remaining = "--:--:--";
    } else if (copying) {
        // Bytes still to copy are divided by bytes per second: 209715200 bytes left at 2.0 MiB/s
        // gives 100 seconds, shown as "00:01:40". A negative rest is clamped to 0.
        const double left = static_cast<double>(s.bytesToCopy - s.bytesProcessedInclCurrent);
        const auto seconds =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(left / (speed * kBytesPerMiB)));
        figures.remaining = FormatHms(seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        figures.remaining = "00:00:00";
    }
    return figures;
}

StatisticsFigures StatisticsFiguresOf(RunStatistics& s) {
    StatisticsFigures figures;
    figures.elapsedTime = FormatElapsedTime(s.elapsedMs);
    figures.totalFiles = FormatFileCount(s.totalFiles, s.totalBytes);
    figures.filesToCopy = FormatFileCount(s.filesToCopy, s.bytesToCopy);
    figures.copiedFiles = FormatFileCount(s.copiedFiles, s.copiedBytes);
    figures.filesToDelete = FormatFileCount(s.filesToDelete, s.bytesToDelete);
    figures.deletedFiles = FormatFileCount(s.deletedFiles, s.deletedBytes);
    // This is placed last and called once per refresh, because it writes a sample and moves the
    // ring position.
    figures.speed = UpdateSpeedFigures(s);
    return figures;
}

StatisticsFigures RefreshStatisticsFigures(RunState& run) {
    // UpdateStatistics runs the lambda on the run's statistics under their lock and passes its
    // result back.
    return run.UpdateStatistics([](RunStatistics& s) { return StatisticsFiguresOf(s); });
}

PowerChoice PowerChoiceOf(RunOptions runOptions) {
    // Only the strongest power bit decides the button; options with no power bit check "on".
    switch (StrongestPowerOption(runOptions)) {
        case RunOptions::kPowerOff:
            return PowerChoice::kOff;
        case RunOptions::kHibernate:
            return PowerChoice::kHibernate;
        case RunOptions::kStandby:
            return PowerChoice::kStandby;
        default:
            return PowerChoice::kOn;
    }
}

RunOptions WithPowerChoice(RunOptions runOptions, PowerChoice choice) {
    // All power bits are cleared first so that at most one is set; kOn leaves them all cleared.
    runOptions &= ~RunOptions::kPowerBits;
    switch (choice) {
        case PowerChoice::kOff:
            return runOptions | RunOptions::kPowerOff;
        case PowerChoice::kHibernate:
            return runOptions | RunOptions::kHibernate;
        case PowerChoice::kStandby:
            return runOptions | RunOptions::kStandby;
        case PowerChoice::kOn:
            break;
    }
    return runOptions;
}

StatusBackground StatusBackgroundOf(bool finished, int resultCode) {
    if (!finished)
        return StatusBackground::kButtonFace;
    // Only kResultNoError counts as success; any other code gives the failure colour.
    return resultCode == kResultNoError ? StatusBackground::kSuccess : StatusBackground::kFailure;
}

std::string FinalStatusText(const std::string& status, int resultCode) {
    return status + " (" + RunResultText(resultCode) + ")";
}

std::string RunEndMessage(int resultCode, const std::string& runResultMessage,
                          RunOptions runOptions) {
    const TextId messageId = RunResultMessageId(resultCode);
    // The result is empty for a code with no message text (the default TextId) or for unattended
    // options.
    if (messageId == TextId{} || IsUnattended(runOptions))
        return {};
    // The run's own message wins when it has one; otherwise the result's standard text is loaded.
    return runResultMessage.empty() ? std::string(LoadText(messageId)) : runResultMessage;
}

bool ClosesItselfAtEnd(int resultCode, RunOptions runOptions) {
    // An abort closes the window whatever the options are; otherwise ExitWhenDone or any power bit
    // closes it.
    return resultCode == kResultAborted ||
           HasAny(runOptions, RunOptions::kExitWhenDone | RunOptions::kPowerBits);
}

}  // namespace vm
