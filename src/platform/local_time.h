#pragma once

#include <ctime>

namespace vm {

// The calendar fields of `seconds` (since 1970-01-01 UTC) in the local time
// zone, thread-safe. False when the system cannot convert the time.
bool ToLocalTime(std::time_t seconds, std::tm& local);

// Seconds the local time of `local` (as ToLocalTime filled it for
// `seconds`) lies east of UTC.
long UtcOffsetSeconds(std::time_t seconds, const std::tm& local);

}  // namespace vm
