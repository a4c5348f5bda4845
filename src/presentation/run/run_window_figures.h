#pragma once

#include <cstdint>
#include <string>

#include "engine/run_options.h"

namespace vm {

class RunState;
struct RunStatistics;

// What the run window shows of a run's counters and times, and the rules
// for the end of a run: plain text and numbers, so that the window only
// puts them into its controls.

// Elapsed milliseconds as "hh:mm:ss".
std::string FormatElapsedTime(std::int64_t ms);
// A file count and its bytes as "count (x.y MiB)".
std::string FormatFileCount(std::int32_t count, std::int64_t bytes);
// The progress percentage as "p %".
std::string FormatPercentage(int percentage);

// The copy speed and the estimate of the copy time left.
struct SpeedFigures {
    std::string speed;      // "x.y MiB/s" or "--- MiB/s"
    std::string remaining;  // "hh:mm:ss" or "--:--:--"
};

// Computes the speed and remaining time of one refresh. While copying, the
// shown speed is the mean of the last ten samples of the average speed
// since the copy began, so a sample is written into the statistics' ring
// and its position advances; the caller holds the statistics lock.
SpeedFigures UpdateSpeedFigures(RunStatistics& statistics);

// Everything the statistics message refreshes.
struct StatisticsFigures {
    std::string elapsedTime;
    std::string totalFiles;
    std::string filesToCopy;
    std::string copiedFiles;
    std::string filesToDelete;
    std::string deletedFiles;
    SpeedFigures speed;
};

// One refresh of the run window: reads the counters and advances the speed
// ring under the run's statistics lock.
StatisticsFigures RefreshStatisticsFigures(RunState& run);
// The same from statistics the caller holds the lock of.
StatisticsFigures StatisticsFiguresOf(RunStatistics& statistics);

// The four power radio buttons of the run window.
enum class PowerChoice { kOn, kStandby, kHibernate, kOff };

// The button checked when the window opens: the strongest power bit.
PowerChoice PowerChoiceOf(RunOptions runOptions);
// The options after a click on a button: the three power bits cleared and
// the chosen one set.
RunOptions WithPowerChoice(RunOptions runOptions, PowerChoice choice);

// The background of the "Current Action" field.
enum class StatusBackground { kButtonFace, kSuccess, kFailure };
struct StatusRgb {
    int red;
    int green;
    int blue;
};
inline constexpr StatusRgb kSuccessRgb{0, 255, 0};
inline constexpr StatusRgb kFailureRgb{255, 0, 0};

// Button face while the run goes on; at the end green for result code 0,
// red for any other.
StatusBackground StatusBackgroundOf(bool finished, int resultCode);

// The final status: the last status text with the result's short text in
// parentheses ("Backup finished! (No error)"; "()" for a code without text).
std::string FinalStatusText(const std::string& status, int resultCode);

// The error box at the end of a run: the message of a target problem (the
// run's own message when it names the directories), or empty when there is
// none or the options forbid message boxes.
std::string RunEndMessage(int resultCode, const std::string& runResultMessage,
                          RunOptions runOptions);
// True when the window closes itself at the end of the run: the run was
// aborted, or it is to end unattended (ExitWhenDone or a power state).
bool ClosesItselfAtEnd(int resultCode, RunOptions runOptions);

}  // namespace vm
