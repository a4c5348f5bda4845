#pragma once

#include <cstdint>

namespace vm {

// RunOperation: what a run does.
namespace run_operation {
inline constexpr int kNone = 0;
inline constexpr int kBackup = 1;
inline constexpr int kCleanup = 2;
inline constexpr int kBackupAndCleanup = 3;
}  // namespace run_operation

// RunOptions: how a run behaves and ends.
namespace run_options {
inline constexpr std::uint32_t kExitWhenDone = 0x01;
inline constexpr std::uint32_t kQuiet = 0x02;
inline constexpr std::uint32_t kRebuildArchives = 0x04;
inline constexpr std::uint32_t kStandby = 0x08;
inline constexpr std::uint32_t kHibernate = 0x10;
inline constexpr std::uint32_t kPowerOff = 0x20;
inline constexpr std::uint32_t kPowerBits = kStandby | kHibernate | kPowerOff;
}  // namespace run_options

// The request every run carries, plus whether the main window is to be
// minimised at once (only for a run requested on the command line).
struct RunRequest {
    int operation = run_operation::kNone;
    std::uint32_t options = 0;
    bool minimize = false;

    bool operator==(const RunRequest&) const = default;
};

// Builds the run request from the command line's flags. Without "-b" or "-c"
// there is no run: the options stay 0 and "-m" has no effect ("-x" is still
// remembered by the caller through the flags themselves).
RunRequest RunRequestFromFlags(std::uint32_t commandLineFlags);

// The one power bit that is applied when several are set: power-off wins over
// hibernation, hibernation over standby. 0 when none is set.
std::uint32_t StrongestPowerOption(std::uint32_t options);

// True when the run must not show message boxes: quiet, or the computer is to
// be powered down afterwards.
bool IsUnattended(std::uint32_t options);

}  // namespace vm
