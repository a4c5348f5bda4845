/*
 * Updates the status line once a second with the seconds left, and ends that line before returning
 * either way.
 */
#include "cli/power_countdown.h"

#include <chrono>
#include <thread>

#include "base/str_printf.h"
#include "cli/console_output.h"
#include "engine/run_options.h"

namespace vm {

bool RunPowerCountdown(RunOptions runOptions, int seconds, const std::atomic<bool>& interrupted) {
    // With several power bits set, power-off wins over hibernate and hibernate over standby.
    const char* what = HasAny(runOptions, RunOptions::kPowerOff)    ? "Powering off"
                       : HasAny(runOptions, RunOptions::kHibernate) ? "Hibernating"
                                                                    : "Going to standby";
    ConsoleOutput& out = ConsoleOutput::Instance();
    for (int left = seconds; left > 0; --left) {
        out.Status(StrPrintf("%s in %d seconds (Ctrl-C cancels)...", what, left));
        // Ten 100 ms naps per second let Ctrl-C cancel within about 100 ms.
        for (int step = 0; step < 10; ++step) {
            if (interrupted.load()) {
                out.FinishStatus();
                out.Line("Power state change cancelled.");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    out.FinishStatus();
    return true;
}

}  // namespace vm
