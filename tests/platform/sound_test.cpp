#include "platform/sound.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/wave_file.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff),
            static_cast<char>(v >> 16 & 0xff), static_cast<char>(v >> 24 & 0xff)};
}

// A PCM wave file: 8 kHz, mono, 8 bit, so 8000 bytes a second. `claimed`
// is the data chunk's size field, `present` the bytes that follow it.
std::string Wave(std::uint32_t claimed, std::uint32_t present, bool extraChunk = false) {
    std::string fmt = std::string("fmt ") + Le32(16) + std::string("\x01\x00\x01\x00", 4) +
                      Le32(8000) + Le32(8000) + std::string("\x01\x00\x08\x00", 4);
    // An odd-sized chunk before the data, padded to an even length.
    std::string list = extraChunk ? std::string("LIST") + Le32(3) + "abc" + '\0' : "";
    std::string data = std::string("data") + Le32(claimed) + std::string(present, '\x80');
    std::string body = "WAVE" + fmt + list + data;
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        fs::create_directory(temp_.PathOf("bin"));
        // Only the fake players of a test and the tools they need.
        ::setenv("PATH", (temp_.PathOf("bin") + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    void WritePlayer(const std::string& name, const std::string& body) const {
        temp_.WriteScript("bin/" + name, body);
    }

    TempDir temp_{"vm_sound_"};
    std::string oldPath_;
};

TEST_F(SoundTest, WaveDurationFromFormatAndDataChunks) {
    struct Case {
        std::string name;
        std::string bytes;
        std::optional<milliseconds> duration;
    };
    const Case cases[] = {
        {"half.wav", Wave(4000, 4000), milliseconds(500)},
        {"padded.wav", Wave(8000, 8000, true), milliseconds(1000)},
        // A size field that claims more than the file holds.
        {"short.wav", Wave(0xfffffff0u, 800), milliseconds(100)},
        {"empty.wav", Wave(0, 0), milliseconds(0)},
        {"text.txt", "just some text, no RIFF header", std::nullopt},
        {"cut.wav", Wave(4000, 4000).substr(0, 30), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveDuration(temp_.Write(c.name, c.bytes)), c.duration) << c.name;
    EXPECT_EQ(WaveDuration(temp_.PathOf("missing.wav")), std::nullopt);
}

TEST_F(SoundTest, PlaysThroughFirstWorkingPlayer) {
    const std::string wave = temp_.Write("bell.wav", Wave(800, 800));
    // No audio service for PipeWire: the player fails and the next is used.
    WritePlayer("pw-play", "echo pw >> " + temp_.PathOf("calls.txt") + "; exit 1");
    WritePlayer("aplay", "echo \"aplay $*\" >> " + temp_.PathOf("calls.txt"));
    EXPECT_TRUE(PlaySoundFile(wave));
    EXPECT_EQ(TempDir::Read(temp_.PathOf("calls.txt")), "pw\naplay -q " + wave + "\n");
}

TEST_F(SoundTest, FailsSilentlyWithoutPlayerOrWaveFile) {
    EXPECT_FALSE(PlaySoundFile(temp_.Write("bell.wav", Wave(800, 800))));  // no player at all
    WritePlayer("paplay", "echo called >> " + temp_.PathOf("calls.txt"));
    EXPECT_FALSE(PlaySoundFile(temp_.PathOf("missing.wav")));
    EXPECT_FALSE(PlaySoundFile(temp_.Write("notes.txt", "not a wave file")));
    EXPECT_EQ(TempDir::Read(temp_.PathOf("calls.txt")), "");  // nothing given to a player
}

TEST_F(SoundTest, HangingPlayerIsEndedAfterTheSoundAndItsMargin) {
    WritePlayer("pw-play", "exec sleep 60");
    WritePlayer("paplay", "echo called >> " + temp_.PathOf("calls.txt"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PlaySoundFile(temp_.Write("bell.wav", Wave(800, 800))));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(100) + kSoundMargin - milliseconds(50));
    EXPECT_LT(took, milliseconds(100) + kSoundMargin + milliseconds(5000));
    EXPECT_EQ(TempDir::Read(temp_.PathOf("calls.txt")),
              "");  // a hanging service is not tried twice
}

}  // namespace
}  // namespace vm
