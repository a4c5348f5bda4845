/*
 * Tests CDateTime, a date and time held as a day number plus seconds of the day, and
 * CDateTimeSpan, a signed count of seconds. Day numbers are proleptic Gregorian ordinals, with 1
 * meaning 0001-01-01, and they span the whole 32-bit range. SetDate, SetTime and FromText reject
 * bad input and leave the value unchanged, while Add and Subtract saturate instead of overflowing.
 * ToText formats only years 100 to 9999. File times are Unix seconds read in the local zone, which
 * ScopedTimeZone changes through TZ. Make and Text build values and print them in one fixed form
 * for comparison.
 */
#include "base/date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "base/date_time_span.h"

namespace vm {
namespace {

struct Ymdhms {
    int year, month, day, hour, minute, second;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void; a rejected part is reported, and the value is still returned.
CDateTime Make(const Ymdhms& t) {
    CDateTime value;
    EXPECT_TRUE(value.SetDate(t.year, t.month, t.day));
    EXPECT_TRUE(value.SetTime(t.hour, t.minute, t.second));
    return value;
}

std::string Text(const CDateTime& value) {
    return value.ToText("%Y-%m-%d %H:%M:%S");
}

// Sets the process time zone for one test and restores it afterwards.
class ScopedTimeZone {
public:
    // tzset makes the C library reread TZ; without it, local-time conversions could keep using the
    // previous zone.
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Calls tzset again after restoring TZ so later tests convert in the original zone.
    ~ScopedTimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// A default value is day 1 at 00:00:00, that is 0001-01-01.
TEST(DateTime, DefaultIsFirstDayOfYearOne) {
    const CDateTime value;
    EXPECT_EQ(value.DayNumber(), 1);
    EXPECT_EQ(value.SecondsOfDay(), 0);
    EXPECT_EQ(value.Year(), 1);
    EXPECT_EQ(value.Month(), 1);
    EXPECT_EQ(value.Day(), 1);
    EXPECT_EQ(value.Hour() + value.Minute() + value.Second(), 0);
}

// Checks worked ordinals. A 400-year cycle has 146097 days, so 0400-12-31 is 146097. Year 0 is a
// leap year, so 0000-12-31 is 0 and 0000-01-01 is 0 - 365 = -365.
TEST(DateTime, DayNumbersOfKnownDates) {
    // Proleptic Gregorian ordinals, 0001-01-01 = 1.
    const struct {
        int year, month, day;
        std::int32_t dayNumber;
    } cases[] = {
        {1, 1, 1, 1},          {1, 12, 31, 365},        {4, 2, 29, 1155},      {100, 3, 1, 36219},
        {400, 12, 31, 146097}, {401, 1, 1, 146098},     {1600, 2, 29, 584082}, {1600, 3, 1, 584083},
        {1700, 3, 1, 620607},  {1899, 12, 31, 693595},  {1900, 3, 1, 693655},  {1970, 1, 1, 719163},
        {2000, 2, 29, 730179}, {2000, 3, 1, 730180},    {2024, 3, 7, 738952},  {2100, 3, 1, 766704},
        {2400, 2, 29, 876276}, {9999, 12, 31, 3652059}, {0, 12, 31, 0},        {0, 1, 1, -365},
    };
    // Each case is checked in both directions: SetDate must give the number, and FromDayNumber
    // must give back the fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        CDateTime value;
        ASSERT_TRUE(value.SetDate(c.year, c.month, c.day));
        EXPECT_EQ(value.DayNumber(), c.dayNumber);
        const CDateTime back = CDateTime::FromDayNumber(c.dayNumber);
        EXPECT_EQ(back.Year(), c.year);
        EXPECT_EQ(back.Month(), c.month);
        EXPECT_EQ(back.Day(), c.day);
    }
}

// Compares the conversion against a calendar counted independently, one day at a time, with the
// Gregorian leap rule.
TEST(DateTime, EveryDayFromYearZeroTo2500RoundTrips) {
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    const int monthLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 0, m = 1, d = 1;
    // -365 is 0000-01-01 and 913154 is 2500-12-31, so the loop crosses the century rule at 100,
    // 200, 300 and the 400-year rule at 400 through 2400.
    for (std::int32_t n = -365; n <= 913154; ++n) {  // 0000-01-01 .. 2500-12-31
        const CDateTime value = CDateTime::FromDayNumber(n);
        // FAIL returns from the test at the first mismatch, so a broken conversion reports one day
        // instead of hundreds of thousands.
        if (value.Year() != y || value.Month() != m || value.Day() != d) {
            FAIL() << "day " << n << " gave " << value.Year() << "-" << value.Month() << "-"
                   << value.Day() << ", expected " << y << "-" << m << "-" << d;
        }
        CDateTime set;
        ASSERT_TRUE(set.SetDate(y, m, d));
        ASSERT_EQ(set.DayNumber(), n);
        // Advances the expected date. February gets an extra day in leap years, and month 13 rolls
        // over to January of the next year.
        if (++d > monthLength[m - 1] + (m == 2 && leap(y) ? 1 : 0)) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    // After the last day the counter has moved on to 2501-01-01, which proves the loop covered the
    // whole of 2500.
    EXPECT_EQ(y, 2501);
}

TEST(DateTime, FieldsAtTheEndsOfTheDayNumberRange) {
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t dayNumber, secondsOfDay;
        Ymdhms expected;
    } cases[] = {
        {min, 0, {-5879610, 6, 22, 0, 0, 0}},
        {min + 1, 86399, {-5879610, 6, 23, 23, 59, 59}},
        {max - 1, 0, {5879611, 7, 10, 0, 0, 0}},
        {max, 86399, {5879611, 7, 11, 23, 59, 59}},
        // Before year 0, across a 400-year cycle.
        {-366, 3661, {-1, 12, 31, 1, 1, 1}},
        {-146462, 0, {-400, 1, 1, 0, 0, 0}},
        {-146097, 0, {-400, 12, 31, 0, 0, 0}},
        {-146096, 0, {-399, 1, 1, 0, 0, 0}},
        {3652060, 0, {10000, 1, 1, 0, 0, 0}},
    };
    // The int32 limits map to -5879610-06-22 and 5879611-07-11. The negative cases show years
    // before 0 following the same 400-year cycle, for example -146097 being -400-12-31.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dayNumber);
        const CDateTime value = CDateTime::FromDayNumber(c.dayNumber, c.secondsOfDay);
        EXPECT_EQ(value.Year(), c.expected.year);
        EXPECT_EQ(value.Month(), c.expected.month);
        EXPECT_EQ(value.Day(), c.expected.day);
        EXPECT_EQ(value.Hour(), c.expected.hour);
        EXPECT_EQ(value.Minute(), c.expected.minute);
        EXPECT_EQ(value.Second(), c.expected.second);
    }
    // The span is four times the whole positive day range in seconds. The day number clamps to the
    // int32 maximum while the time of day stays 14:05:09, so the hour is still 14.
    const CDateTime saturated = Make({2024, 3, 7, 14, 5, 9}).Add(CDateTimeSpan(max * 86400LL * 4));
    EXPECT_EQ(saturated.Year(), 5879611);
    EXPECT_EQ(saturated.Month(), 7);
    EXPECT_EQ(saturated.Day(), 11);
    EXPECT_EQ(saturated.Hour(), 14);
}

TEST(DateTime, SetDateValidatesAndKeepsTimeOfDay) {
    const struct {
        int year, month, day;
        bool accepted;
    } cases[] = {
        {2024, 2, 29, true},
        {2023, 2, 29, false},
        {1600, 2, 29, true},
        {1700, 2, 29, false},
        {1900, 2, 29, false},
        {2000, 2, 29, true},
        {2100, 2, 29, false},
        {2400, 2, 29, true},
        {2024, 4, 30, true},
        {2024, 4, 31, false},
        {2024, 12, 31, true},
        {2024, 0, 1, false},
        {2024, 13, 1, false},
        {2024, 1, 0, false},
        {2024, 1, 32, false},
        {0, 1, 1, true},
        {-1, 12, 31, false},
        {9999, 12, 31, true},
        // Beyond a 32-bit day number.
        {6000000, 1, 1, false},
        {std::numeric_limits<int>::max(), 1, 1, false},
    };
    // Every case starts from 2010-06-15 12:34:56. A rejected date must leave the whole value
    // unchanged. An accepted date must change only the date, so the seconds of the day stay 45296
    // in both cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        CDateTime value = Make({2010, 6, 15, 12, 34, 56});
        // Year 0 is accepted but year -1 is not. Year 6000000 lies past 5879611, the last year a
        // 32-bit day number reaches.
        EXPECT_EQ(value.SetDate(c.year, c.month, c.day), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(value.Year(), c.year);
            EXPECT_EQ(value.Month(), c.month);
            EXPECT_EQ(value.Day(), c.day);
        } else {
            EXPECT_EQ(Text(value), "2010-06-15 12:34:56");
        }
        EXPECT_EQ(value.SecondsOfDay(), 12 * 3600 + 34 * 60 + 56);
    }
}

TEST(DateTime, SetTimeValidates) {
    const struct {
        int hour, minute, second;
        bool accepted;
    } cases[] = {
        {0, 0, 0, true},   {23, 59, 59, true}, {24, 0, 0, false}, {0, 60, 0, false},
        {0, 0, 60, false}, {-1, 0, 0, false},  {0, -1, 0, false}, {0, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
        CDateTime value = Make({2010, 6, 15, 12, 34, 56});
        EXPECT_EQ(value.SetTime(c.hour, c.minute, c.second), c.accepted);
        // 45296 is 12 * 3600 + 34 * 60 + 56, the time of day from Make, which a rejected SetTime
        // must keep.
        const int expected = c.accepted ? c.hour * 3600 + c.minute * 60 + c.second : 45296;
        EXPECT_EQ(value.SecondsOfDay(), expected);
        EXPECT_EQ(value.Hour() * 3600 + value.Minute() * 60 + value.Second(), expected);
        EXPECT_EQ(value.Year(), 2010);
    }
}

TEST(DateTime, AddAndSubtractMoveAcrossDaysMonthsAndYears) {
    const struct {
        Ymdhms start;
        std::int64_t seconds;
        const char* expected;  // start + seconds
    } cases[] = {
        {{2024, 3, 7, 23, 59, 59}, 86399, "2024-03-08 23:59:58"},
        {{2023, 12, 31, 23, 59, 59}, 1, "2024-01-01 00:00:00"},
        {{2024, 2, 28, 12, 0, 0}, 86400, "2024-02-29 12:00:00"},
        {{2023, 2, 28, 12, 0, 0}, 86400, "2023-03-01 12:00:00"},
        {{1900, 2, 28, 0, 0, 0}, 86400, "1900-03-01 00:00:00"},
        {{2000, 2, 28, 0, 0, 0}, 86400, "2000-02-29 00:00:00"},
        {{2100, 2, 28, 0, 0, 0}, 86400, "2100-03-01 00:00:00"},
        {{2024, 1, 1, 0, 0, 0}, -1, "2023-12-31 23:59:59"},
        {{2000, 3, 1, 0, 0, 0}, -1, "2000-02-29 23:59:59"},
        {{2024, 1, 1, 0, 0, 1}, -86402, "2023-12-30 23:59:59"},
        {{2024, 3, 7, 14, 5, 9}, 0, "2024-03-07 14:05:09"},
        {{1600, 1, 1, 0, 0, 0}, 146097LL * 86400, "2000-01-01 00:00:00"},
        {{2024, 3, 7, 14, 5, 9}, -(146097LL * 86400 + 3600), "1624-03-07 13:05:09"},
        {{1999, 12, 31, 23, 0, 0}, 3 * 86400 + 7200, "2000-01-04 01:00:00"},
    };
    // Cases cross midnight, year ends and the leap rules of 1900, 2000 and 2100. 146097 days is
    // exactly 400 years, so 1600-01-01 moves to 2000-01-01, and going back that far plus one hour
    // from 2024-03-07 14:05:09 gives 1624-03-07 13:05:09.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds);
        const CDateTime start = Make(c.start);
        const CDateTime moved = start.Add(CDateTimeSpan(c.seconds));
        EXPECT_EQ(Text(moved), c.expected);
        // Subtract must undo Add, and subtracting a negated span must equal adding it.
        EXPECT_EQ(moved.Subtract(CDateTimeSpan(c.seconds)), start);
        EXPECT_EQ(start.Subtract(CDateTimeSpan(-c.seconds)), moved);
        // Seconds of the day stay in 0..86399 even after negative offsets borrow from the day.
        EXPECT_GE(moved.SecondsOfDay(), 0);
        EXPECT_LT(moved.SecondsOfDay(), 86400);
    }
}

TEST(DateTime, AddSaturatesInsteadOfOverflowing) {
    const CDateTime start = Make({2024, 3, 7, 14, 5, 9});
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // Spans at the int64 limits clamp the day number to the int32 limits in the matching
    // direction; subtracting the int64 minimum moves forward.
    EXPECT_EQ(start.Add(CDateTimeSpan(max)).DayNumber(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(start.Subtract(CDateTimeSpan(max)).DayNumber(),
              std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(start.Add(CDateTimeSpan(min)).DayNumber(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(start.Subtract(CDateTimeSpan(min)).DayNumber(),
              std::numeric_limits<std::int32_t>::max());
    // The clamped value lies past year 9999, so ToText gives the invalid text.
    EXPECT_EQ(start.Add(CDateTimeSpan(max)).ToText("%Y"), "Invalid DateTime");
}

TEST(DateTime, CompareOrdersByDayThenTime) {
    const CDateTime a = Make({2024, 3, 7, 23, 59, 59});
    const CDateTime b = Make({2024, 3, 8, 0, 0, 0});
    const CDateTime c = Make({2024, 3, 8, 0, 0, 1});
    // Compare returns -1, 0 or 1. The day number decides first, so 23:59:59 on one day is before
    // 00:00:00 on the next.
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    EXPECT_EQ(b.Compare(c), -1);
    EXPECT_EQ(c.Compare(c), 0);
}

TEST(DateTime, CompareWithinToleranceIsInclusive) {
    const CDateTime base = Make({2024, 3, 7, 23, 59, 59});
    const struct {
        std::int64_t offset, tolerance;
        int expected;  // (base + offset).CompareWithin(base, tolerance)
    } cases[] = {
        {2, 2, 0},
        {-2, 2, 0},
        {3, 2, 1},
        {-3, 2, -1},
        {0, 0, 0},
        {1, 0, 1},
        {-1, 0, -1},
        {86400 * 400LL, 86400 * 400LL, 0},
        {86400 * 400LL + 1, 86400 * 400LL, 1},
        {5, std::numeric_limits<std::int64_t>::max(), 0},
    };
    // The tolerance is inclusive: an offset equal to it compares as 0, and one second more gives
    // the sign of the offset. The int64-maximum tolerance must not overflow.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " within " << c.tolerance);
        const CDateTime other = base.Add(CDateTimeSpan(c.offset));
        EXPECT_EQ(other.CompareWithin(base, CDateTimeSpan(c.tolerance)), c.expected);
        // Swapping the two sides must negate the result.
        EXPECT_EQ(base.CompareWithin(other, CDateTimeSpan(c.tolerance)), -c.expected);
    }
}

TEST(DateTime, ToTextUsesStrftimeCodes) {
    const CDateTime value = Make({2024, 3, 7, 14, 5, 9});
    // 2024-03-07 is a Thursday and day 067 of the year.
    EXPECT_EQ(value.ToText("%Y %m %d %H %M %S"), "2024 03 07 14 05 09");
    EXPECT_EQ(value.ToText("%A %j %a %b"), "Thursday 067 Thu Mar");
    // Literal text, including non-ASCII characters, passes through unchanged, and %% gives one
    // percent sign.
    EXPECT_EQ(value.ToText("%d. März %%"), "07. März %");
    EXPECT_EQ(value.ToText(""), "");
    // A format that is not valid UTF-8 takes the conversion-by-conversion path.
    EXPECT_EQ(value.ToText("\xFF%d.%-m.%Ey %"),
              "\xFF"
              "07.3.24 %");
    // 2000 is a leap year, so December 31 is day 366.
    EXPECT_EQ(Make({2000, 12, 31, 0, 0, 0}).ToText("%j %A"), "366 Sunday");
    EXPECT_EQ(Make({1600, 1, 1, 0, 0, 0}).ToText("%A"), "Saturday");
}

TEST(DateTime, ToTextIsInvalidOutsideYears100To9999) {
    const struct {
        int year;
        bool valid;
    } cases[] = {{0, false}, {99, false}, {100, true}, {9999, true}};
    // A date is created in each year and formatted; the result must be the invalid text exactly
    // when the year lies outside 100..9999.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        CDateTime value;
        ASSERT_TRUE(value.SetDate(c.year, 12, 31));
        EXPECT_EQ(value.ToText("%m") == "Invalid DateTime", !c.valid);
    }
    // The default value lies in year 1, and one second past 9999-12-31 23:59:59 reaches year
    // 10000, so both give the invalid text.
    EXPECT_EQ(CDateTime().ToText("%Y"), "Invalid DateTime");
    EXPECT_EQ(Make({9999, 12, 31, 23, 59, 59}).Add(CDateTimeSpan(1)).ToText("%Y"),
              "Invalid DateTime");
}

TEST(DateTime, FromTextReadsUpToSixNumbers) {
    const struct {
        const char* text;
        const char* expected;  // starting from 2010-06-15 12:34:56
    } cases[] = {
        {"2024 03 07 14 05 09", "2024-03-07 14:05:09"},
        {"2024-3-7", "2024-03-07 00:00:00"},
        {"2024 02 30 10 00 00", "2010-06-15 12:34:56"},
        {"2024 02 29 25 00 00", "2024-02-29 12:34:56"},
        {"Invalid DateTime", "2010-06-15 12:34:56"},
        {"", "2010-06-15 12:34:56"},
        {"2024/03/07\t14:05:09", "2024-03-07 14:05:09"},
        {"  2024.03.07, 14:05:09  ", "2024-03-07 14:05:09"},
        {"2024\\03\\07 14-05-09", "2024-03-07 14:05:09"},
        {"2024 03 07 14 05 09 17", "2024-03-07 14:05:09"},
        {"2024 03 07 14 05", "2024-03-07 14:05:00"},
        {"2024 03 07 14 60 00", "2024-03-07 12:34:56"},
        {"2024x 03y 07z 14h", "2024-03-07 14:00:00"},
        {"2024 -03 -07", "2024-03-07 00:00:00"},
        {"99999999999999 01 01", "2010-06-15 12:34:56"},
        {"2024 01 01 99999999999999", "2024-01-01 12:34:56"},
    };
    // FromText treats any non-digit as a separator, including a minus sign, and reads at most six
    // numbers. Missing time fields become 0. An invalid or overflowing date keeps the whole old
    // value, while a valid date with an invalid time sets the date and keeps the old time, as in
    // 2024-02-29 12:34:56.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CDateTime value = Make({2010, 6, 15, 12, 34, 56});
        value.FromText(c.text);
        EXPECT_EQ(Text(value), c.expected);
    }
}

TEST(DateTime, ToTextAndFromTextRoundTrip) {
    const Ymdhms times[] = {
        {100, 1, 1, 0, 0, 0}, {1600, 2, 29, 23, 59, 59}, {2024, 3, 7, 14, 5, 9}};
    for (const auto& t : times) {
        const CDateTime value = Make(t);
        CDateTime back;
        // Years 100 to 9999 print as plain numbers that FromText reads back to an equal value.
        back.FromText(value.ToText("%Y %m %d %H %M %S"));
        EXPECT_EQ(back, value) << Text(value);
    }
}

TEST(DateTime, FileTimesFollowTheLocalTimeZone) {
    const struct {
        const char* zone;
        std::int64_t unixSeconds;
        const char* expected;
    } cases[] = {
        {"UTC0", 0, "1970-01-01 00:00:00"},
        {"UTC0", 951782400, "2000-02-29 00:00:00"},
        {"UTC0", -86400, "1969-12-31 00:00:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1709820309, "2024-03-07 15:05:09"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1720361109, "2024-07-07 16:05:09"},
    };
    // In the CET rule, 1709820309 is 14:05:09 UTC and one hour later in local winter time.
    // 1720361109 is 122 days later, in summer time, so it is two hours ahead at 16:05:09. Negative
    // Unix seconds reach 1969.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.unixSeconds);
        const ScopedTimeZone zone(c.zone);
        CDateTime value = Make({2010, 6, 15, 12, 34, 56});
        value.FromFileTime(c.unixSeconds);
        EXPECT_EQ(Text(value), c.expected);
        // ToFileTime must give back the same Unix seconds in the same zone.
        EXPECT_EQ(value.ToFileTime(), c.unixSeconds);
    }
}

TEST(DateTime, UnconvertibleFileTimeGivesTheEpoch) {
    CDateTime value = Make({2010, 6, 15, 12, 34, 56});
    // The int64 maximum cannot be converted, so the value becomes 00:00:00 on the Unix epoch day.
    value.FromFileTime(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(value.DayNumber(), CDateTime::kUnixEpochDayNumber);
    EXPECT_EQ(value.SecondsOfDay(), 0);
}

TEST(DateTime, NowIsTheLocalClock) {
    const ScopedTimeZone zone("UTC0");
    CDateTime expected;
    expected.FromFileTime(std::time(nullptr));
    // The 60-second tolerance absorbs the clock moving on between the two readings.
    EXPECT_EQ(CDateTime::Now().CompareWithin(expected, CDateTimeSpan(60)), 0);
}

TEST(DateTimeSpan, ConstructionFromParts) {
    EXPECT_EQ(CDateTimeSpan().Seconds(), 0);
    // The parts are days, hours, minutes and seconds, and they are summed with their signs, so -1
    // minute plus 30 seconds gives -30.
    EXPECT_EQ(CDateTimeSpan(1, 2, 3, 4).Seconds(), 86400 + 7200 + 180 + 4);
    EXPECT_EQ(CDateTimeSpan(0, 0, -1, 30).Seconds(), -30);
}

TEST(DateTimeSpan, ToValueAndUnitTakesTheLargestExactUnit) {
    const struct {
        std::int64_t seconds, value;
        int unit;
    } cases[] = {
        {0, 0, CDateTimeSpan::kSeconds},       {14 * 86400, 2, CDateTimeSpan::kWeeks},
        {90, 90, CDateTimeSpan::kSeconds},     {7200, 2, CDateTimeSpan::kHours},
        {120, 2, CDateTimeSpan::kMinutes},     {3 * 86400, 3, CDateTimeSpan::kDays},
        {3601, 3601, CDateTimeSpan::kSeconds}, {-604800, -1, CDateTimeSpan::kWeeks},
        {-90, -90, CDateTimeSpan::kSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Starting from -7 shows that ToValueAndUnit writes both outputs, even for zero.
        std::int64_t value = -7;
        int unit = -7;
        // Picks the largest unit that divides the span exactly: 3601 stays in seconds, and 14 days
        // becomes 2 weeks. Negative spans keep their sign in the value.
        CDateTimeSpan(c.seconds).ToValueAndUnit(value, unit);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(unit, c.unit);
        CDateTimeSpan back(12345);
        // Converting the value and unit back must give the original seconds.
        back.FromValueAndUnit(value, unit);
        EXPECT_EQ(back.Seconds(), c.seconds);
    }
}

TEST(DateTimeSpan, FromValueAndUnit) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::int64_t value;
        int unit;
        std::int64_t seconds;
    } cases[] = {
        {5, 0, 5},
        {5, 1, 300},
        {5, 2, 18000},
        {5, 3, 432000},
        {5, 4, 3024000},
        {5, 5, 0},
        {5, -1, 0},
        {-2, 3, -172800},
        {max, 4, max},
        {min, 1, min},
        {max / 60, 1, max / 60 * 60},
    };
    // Units 0 to 4 multiply by 1, 60, 3600, 86400 and 604800, and units outside that range give 0.
    // Products that overflow clamp to the int64 limits, while max / 60 minutes still fits exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " unit " << c.unit);
        CDateTimeSpan span(12345);
        span.FromValueAndUnit(c.value, c.unit);
        EXPECT_EQ(span.Seconds(), c.seconds);
    }
}

}  // namespace
}  // namespace vm
