#include "base/date_time_span.h"

#include <limits>

namespace vm {

namespace {

// Seconds per unit, indexed by CDateTimeSpan::Unit.
constexpr std::int64_t kUnitSeconds[] = {1, 60, 3600, 86400, 604800};

}  // namespace

void CDateTimeSpan::ToValueAndUnit(std::int64_t& value, int& unit) const {
    for (unit = kWeeks; unit > kSeconds; --unit) {
        if (seconds_ != 0 && seconds_ % kUnitSeconds[unit] == 0)
            break;
    }
    value = seconds_ / kUnitSeconds[unit];
}

void CDateTimeSpan::FromValueAndUnit(std::int64_t value, int unit) {
    if (unit < kSeconds || unit > kWeeks) {
        seconds_ = 0;
        return;
    }
    // A value too large for the unit (from a damaged file) saturates rather
    // than wrapping around to a span of the opposite sign.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t factor = kUnitSeconds[unit];
    if (value > kMax / factor) {
        seconds_ = kMax;
    } else if (value < kMin / factor) {
        seconds_ = kMin;
    } else {
        seconds_ = value * factor;
    }
}

}  // namespace vm
