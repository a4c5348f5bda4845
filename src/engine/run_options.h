#pragma once

#include <cstdint>

namespace vm {

// RunOperation: what a run does. A bit is cleared during the run when its
// step is skipped or cancelled at a confirmation.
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

}  // namespace vm
