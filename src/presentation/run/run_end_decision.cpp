/*
 * Quits when the main window was closed during the run or the exit flag is set, refreshes the
 * pages only when it does not quit, and counts down when any power bit is set.
 */
#include "presentation/run/run_end_decision.h"

#include "app/command_line.h"
#include "engine/run_options.h"

namespace vm {

RunEndDecision DecideRunEnd(bool quitAfterRun, std::uint32_t commandLineFlags,
                            RunOptions runOptions) {
    RunEndDecision decision;
    decision.quit = quitAfterRun || (commandLineFlags & command_line_flags::kExit) != 0;
    decision.refreshPages = !decision.quit;
    decision.powerCountdown = HasAny(runOptions, RunOptions::kPowerBits);
    return decision;
}

}  // namespace vm
