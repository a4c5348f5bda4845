#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "job/date_time_span.h"

namespace vm {

// Local calendar date and time of day in whole seconds, on its own
// day-number arithmetic (proleptic Gregorian, 0001-01-01 is day 1).
class CDateTime {
public:
    CDateTime();  // 0001-01-01 00:00:00

    // The current local time; 0001-01-01 00:00:00 when the clock fails.
    static CDateTime Now();
    // Seconds since 1970-01-01 UTC (the platform's file time), shown in local
    // time. When the conversion fails the value becomes 1970-01-01 00:00:00.
    void FromFileTime(std::int64_t unixSeconds);
    // The inverse of FromFileTime (local time to seconds since the epoch).
    std::int64_t ToFileTime() const;

    bool SetDate(int year, int month, int day);
    bool SetTime(int hour, int minute, int second);

    CDateTime Add(const CDateTimeSpan& span) const;
    CDateTime Subtract(const CDateTimeSpan& span) const;

    int Compare(const CDateTime& other) const;
    int CompareWithin(const CDateTime& other, const CDateTimeSpan& span) const;
    bool operator==(const CDateTime& o) const { return Compare(o) == 0; }

    // strftime conversion codes; "Invalid DateTime" outside the years 100..9999.
    std::string ToText(std::string_view format) const;
    // Reads up to six numbers (year month day hour minute second).
    void FromText(std::string_view text);

    std::int32_t DayNumber() const { return dayNumber_; }
    std::int32_t SecondsOfDay() const { return secondsOfDay_; }
    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int Second() const { return second_; }

private:
    void SetDayNumber(std::int32_t dayNumber);
    void SetSecondsOfDay(std::int32_t seconds);

    std::int32_t dayNumber_ = 1;
    std::int32_t secondsOfDay_ = 0;
    std::int32_t day_ = 1, month_ = 1, year_ = 1;
    std::int32_t hour_ = 0, minute_ = 0, second_ = 0;
};

}  // namespace vm
