#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace vm {

// A 30-second wave file and stand-ins for every sound player the desktop
// might have, each "playing" for a minute, found first on PATH while the
// object lives. Tests of a sound that must be stopped use it.
class EndlessSound {
public:
    EndlessSound() {
        wave_ = dir_.PathOf("long.wav");
        WriteWave(wave_, 30);
#ifndef _WIN32
        // Windows plays the file itself; the desktop runs a player program.
        const std::string bin = dir_.MakeDir("bin");
        for (const char* player : {"pw-play", "paplay", "aplay"})
            dir_.WriteScript(std::string("bin/") + player, "exec sleep 60");
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
#endif
    }
    ~EndlessSound() {
#ifndef _WIN32
        ::setenv("PATH", oldPath_.c_str(), 1);
#endif
    }
    EndlessSound(const EndlessSound&) = delete;
    EndlessSound& operator=(const EndlessSound&) = delete;

    const std::string& WavePath() const {
        return wave_;
    }

private:
    // 8 kHz, 8-bit mono silence.
    static void WriteWave(const std::string& path, std::uint32_t seconds) {
        const std::uint32_t data = 8000 * seconds;
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + data);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        out.write("data", 4);
        u32(data);
        out << std::string(data, '\x80');
    }

    TempDir dir_;
    std::string wave_;
    std::string oldPath_;
};

}  // namespace vm
