#pragma once

#include <cstdint>

#include "base/enum_flags.h"

namespace vm {

// What a run does. A step is cleared during the run when it is skipped or
// cancelled at a confirmation.
enum class RunOperation : int {
    kNone = 0,
    kBackup = 1,
    kCleanup = 2,
    kBackupAndCleanup = 3,
};
template <>
inline constexpr bool kIsEnumFlags<RunOperation> = true;

// How a run behaves and ends. The bits are those the command line sets and
// the power requests of the platform read.
enum class RunOptions : std::uint32_t {
    kNone = 0,
    kExitWhenDone = 0x01,
    kQuiet = 0x02,
    kRebuildArchives = 0x04,
    kStandby = 0x08,
    kHibernate = 0x10,
    kPowerOff = 0x20,
    kPowerBits = kStandby | kHibernate | kPowerOff,
};
template <>
inline constexpr bool kIsEnumFlags<RunOptions> = true;

}  // namespace vm
