#include "platform/sound.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "platform/wave_player.h"

namespace vm {

namespace {

struct Player {
    std::string_view name;
    std::vector<std::string> options;  // before the file name
};

// PipeWire, PulseAudio, then plain ALSA.
const std::array<Player, 3>& Players() {
    static const std::array<Player, 3> players{{
        {"pw-play", {}},
        {"paplay", {}},
        {"aplay", {"-q"}},
    }};
    return players;
}

}  // namespace

bool PlayWaveFile(const std::string& path, std::chrono::milliseconds duration,
                  const std::function<bool()>& stopped) {
    for (const Player& player : Players()) {
        const std::string program = FindProgram(player.name);
        if (program.empty())
            continue;
        std::vector<std::string> arguments = player.options;
        arguments.push_back(path);
        CProcess process;
        if (process.Start(program, arguments, {}, CProcess::Streams::kSilent) != 0)
            continue;
        if (!process.Wait(duration + kSoundMargin, stopped)) {
            // A player that hangs (a stalled audio service) would hang every
            // further one too.
            process.Kill();
            return false;
        }
        if (stopped && stopped())
            return false;
        // A player without its audio service fails; the next may work.
        if (process.ExitCode() == 0)
            return true;
    }
    return false;
}

}  // namespace vm
