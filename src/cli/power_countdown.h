#pragma once

#include <atomic>
#include <cstdint>

#include "engine/run_options.h"

namespace vm {

// Counts down on the console before the computer is put into standby,
// hibernation or powered off. False when the user cancelled it (Ctrl-C sets
// `interrupted`).
bool RunPowerCountdown(RunOptions runOptions, int seconds, const std::atomic<bool>& interrupted);

}  // namespace vm
