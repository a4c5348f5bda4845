#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vm {

// The system's part of PlaySoundFile: plays the wave file `path`, whose
// playing time is `duration`, until it has finished or `stopped` (when
// given) returns true. True when it was played to its end.
bool PlayWaveFile(const std::string& path, std::chrono::milliseconds duration,
                  const std::function<bool()>& stopped);

}  // namespace vm
