// The parts of playing a sound that are the same on every system.

#include "platform/sound.h"

#include <optional>

#include "platform/wave_file.h"
#include "platform/wave_player.h"

namespace vm {

bool PlaySoundFile(const std::string& path) {
    return PlaySoundFile(path, {});
}

bool PlaySoundFile(const std::string& path, const std::function<bool()>& stopped) {
    const std::optional<std::chrono::milliseconds> duration = WaveDuration(path);
    return duration && PlayWaveFile(path, *duration, stopped);
}

}  // namespace vm
