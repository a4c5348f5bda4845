#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vm {

// The playing time of a RIFF wave file from its format and data chunks; a
// data chunk that claims more than the file holds counts only what is
// there. Nothing when the file cannot be read or is no wave file.
std::optional<std::chrono::milliseconds> WaveDuration(const std::string& path);

}  // namespace vm
