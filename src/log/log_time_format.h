#pragma once

#include <cstdint>
#include <string>

#include "base/date_time.h"

namespace vm {

// The forms in which logs show a point in time.
enum class LogTimeForm {
    kFileName,  // 2024_05_17_13_45_10
    kMachine,   // 2024 05 17 13 45 10
    kHuman,     // 2024-05-17, 13:45:10
};

std::string FormatLogTime(const CDateTime& time, LogTimeForm form);

// Whole seconds from `start` to `end` (negative when the clock went back).
std::int64_t SecondsBetween(const CDateTime& start, const CDateTime& end);

// Seconds as hours, minutes and seconds "%02d:%02d:%02d"; the hours are not
// limited to a day.
std::string FormatDuration(std::int64_t seconds);

}  // namespace vm
