#pragma once

#include <cstdint>

namespace vm {

// Signed span of time in seconds.
class CDateTimeSpan {
public:
    enum Unit { kSeconds = 0, kMinutes = 1, kHours = 2, kDays = 3, kWeeks = 4 };

    CDateTimeSpan() = default;
    explicit CDateTimeSpan(std::int64_t seconds) : seconds_(seconds) {}
    CDateTimeSpan(std::int64_t days, std::int64_t hours, std::int64_t minutes, std::int64_t seconds)
        : seconds_(86400 * days + 3600 * hours + 60 * minutes + seconds) {}

    std::int64_t Seconds() const { return seconds_; }
    void SetSeconds(std::int64_t seconds) { seconds_ = seconds; }

    // The span as a count of the largest unit that divides it exactly.
    void ToValueAndUnit(std::int64_t& value, int& unit) const;
    void FromValueAndUnit(std::int64_t value, int unit);

    bool operator==(const CDateTimeSpan&) const = default;

private:
    std::int64_t seconds_ = 0;
};

}  // namespace vm
