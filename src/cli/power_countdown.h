#pragma once

#include <atomic>
#include <cstdint>

namespace vm {

// Counts down on the console before the computer is put into standby,
// hibernation or powered off. False when the user cancelled it (Ctrl-C sets
// `interrupted`).
bool RunPowerCountdown(std::uint32_t runOptions, int seconds,
                       const std::atomic<bool>& interrupted);

}  // namespace vm
