#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time_span.h"

namespace vm {

// File times are compared in 100-ns ticks, the resolution of Windows' file
// times; finer times are cut to it.
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kNanosecondsPerTick = 100;

// Local calendar date and time of day in whole seconds, on its own
// day-number arithmetic (proleptic Gregorian, 0001-01-01 is day 1).
// Only the day number and the seconds of day are stored (every file entry of
// a backup holds one); the calendar fields are worked out when asked for.
class CDateTime {
public:
    static constexpr std::int32_t kSecondsPerDay = 86400;
    static constexpr std::int32_t kUnixEpochDayNumber = 719163;  // 1970-01-01

    CDateTime() = default;  // 0001-01-01 00:00:00

    // The current local time; 0001-01-01 00:00:00 when the clock fails.
    static CDateTime Now();
    // The date of a day number with a time of day (clamped to 0..86399).
    static CDateTime FromDayNumber(std::int32_t dayNumber, std::int32_t secondsOfDay = 0);
    // The day number of a date; month must be 1..12, the day is not checked.
    static std::int64_t DayNumberOf(std::int64_t year, int month, int day);
    static bool IsLeapYear(std::int64_t year);
    static int DaysInMonth(std::int64_t year, int month);

    // Seconds since 1970-01-01 UTC (the platform's file time), shown in local
    // time. When the conversion fails the value becomes 1970-01-01 00:00:00.
    void FromFileTime(std::int64_t unixSeconds);
    // The inverse of FromFileTime (local time to seconds since the epoch);
    // -1 when the local time cannot be represented.
    std::int64_t ToFileTime() const;

    // Year >= 0, month 1..12, day within the month; else nothing changes.
    // Years whose day number does not fit 32 bits are refused as well.
    bool SetDate(int year, int month, int day);
    // Hour 0..23, minute 0..59, second 0..59; else nothing changes.
    bool SetTime(int hour, int minute, int second);

    // Moved by a span; the day number saturates at the limits of 32 bits.
    CDateTime Add(const CDateTimeSpan& span) const;
    CDateTime Subtract(const CDateTimeSpan& span) const;

    // -1, 0 or 1 by day number, then seconds of day.
    int Compare(const CDateTime& other) const {
        const std::int64_t a = OrderKey(), b = other.OrderKey();
        return (a > b) - (a < b);
    }
    // 1 when later than other + span, -1 when earlier than other - span,
    // else 0 (both ends inclusive).
    int CompareWithin(const CDateTime& other, const CDateTimeSpan& span) const;
    bool operator==(const CDateTime& o) const { return Compare(o) == 0; }
    // The time as 100-ns ticks since 0001-01-01 00:00:00, with the ticks of
    // its second that the whole seconds leave out added; orders like Compare.
    std::int64_t TickCount(std::int64_t ticksOfSecond = 0) const {
        return (std::int64_t{dayNumber_} * kSecondsPerDay + secondsOfDay_) * kTicksPerSecond +
               ticksOfSecond;
    }

    // strftime conversion codes in the user's locale, as UTF-8;
    // "Invalid DateTime" outside the years 100..9999.
    std::string ToText(std::string_view format) const;
    // Reads up to six numbers (year month day hour minute second) separated
    // by blanks, tabs or any of : . , - / \ . Leaves the value unchanged when
    // they do not form a valid date, and the time of day when they do not
    // form a valid time.
    void FromText(std::string_view text);

    std::int32_t DayNumber() const { return dayNumber_; }
    std::int32_t SecondsOfDay() const { return secondsOfDay_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return secondsOfDay_ / 3600; }
    int Minute() const { return secondsOfDay_ / 60 % 60; }
    int Second() const { return secondsOfDay_ % 60; }

private:
    CDateTime MovedBy(std::int64_t days, std::int64_t seconds) const;
    // The seconds of day are always 0..86399, so the day number in the high
    // half and the seconds in the low half order like the pair.
    std::int64_t OrderKey() const {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(dayNumber_) << 32 |
                                         static_cast<std::uint32_t>(secondsOfDay_));
    }

    std::int32_t dayNumber_ = 1;
    std::int32_t secondsOfDay_ = 0;
};

static_assert(sizeof(CDateTime) == 8);

}  // namespace vm
