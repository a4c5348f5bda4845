#pragma once

#include <cstdint>

#include "engine/run_options.h"

namespace vm {

// What the main window does once a run window has gone.
struct RunEndDecision {
    // Reload the log view and clear the "Rebuild all archives" box (it holds
    // for one run only); skipped when the program is about to end.
    bool refreshPages = false;
    // Count down and apply the power state the run's options ask for.
    bool powerCountdown = false;
    // End the program afterwards (no save question).
    bool quit = false;
};

// `quitAfterRun`: the main window was closed during the run.
// `commandLineFlags`: the flags remembered from the command line ("-x").
// `runOptions`: the run's options as last chosen in the run window.
RunEndDecision DecideRunEnd(bool quitAfterRun, std::uint32_t commandLineFlags,
                            RunOptions runOptions);

}  // namespace vm
