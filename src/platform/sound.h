#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vm {

// Plays a wave file through the desktop's audio service and returns when it
// has finished. False when it could not be played: no such file, no wave
// file, no player or no audio. It never hangs: a player gets the sound's
// length plus kSoundMargin, then it is ended.
bool PlaySoundFile(const std::string& path);
// The same, but the player is ended as soon as `stopped` returns true (it is
// asked every few milliseconds); false then.
bool PlaySoundFile(const std::string& path, const std::function<bool()>& stopped);

// What a player may take beyond the sound's length (start-up, draining).
inline constexpr std::chrono::milliseconds kSoundMargin{3000};

}  // namespace vm
