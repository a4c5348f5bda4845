// Reads arbitrary bytes as a wave file (a sound action's file): the playing
// time is either unknown or not negative.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wave_file.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vm::TempDir dir("vm_wave_fuzz_");
    const std::string path =
        dir.Write("sound.wav", std::string_view(reinterpret_cast<const char*>(data), size));
    const auto duration = vm::WaveDuration(path);
    if (duration && duration->count() < 0)
        __builtin_trap();
    return 0;
}
