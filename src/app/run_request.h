#pragma once

#include <cstdint>

#include "engine/run_options.h"

namespace vm {

// The request every run carries, plus whether the main window is to be
// minimised at once (only for a run requested on the command line).
struct RunRequest {
    RunOperation operation = RunOperation::kNone;
    RunOptions options = RunOptions::kNone;
    bool minimize = false;

    bool operator==(const RunRequest&) const = default;
};

// Builds the run request from the command line's flags. Without "-b" or "-c"
// there is no run: the options stay none and "-m" has no effect ("-x" is still
// remembered by the caller through the flags themselves).
RunRequest RunRequestFromFlags(std::uint32_t commandLineFlags);

// The one power bit that is applied when several are set: power-off wins over
// hibernation, hibernation over standby. None when none is set.
RunOptions StrongestPowerOption(RunOptions options);

// True when the run must not show message boxes: quiet, or the computer is to
// be powered down afterwards.
bool IsUnattended(RunOptions options);

}  // namespace vm
