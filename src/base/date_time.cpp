#include "base/date_time.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <limits>

#include "platform/local_time.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::int64_t kDaysPer400Years = 146097;
constexpr std::int64_t kDaysPerYear = 365;

// Floor division: the day arithmetic must stay right for year 0 and for day
// numbers below 1, where C++'s truncating division would be off by one.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

struct CalendarDate {
    int year;
    int month;
    int day;
};

// Howard Hinnant's civil_from_days, counted from 0000-03-01 so that the leap
// day closes each year of the computation. Whole 400-year eras are added
// first so that every 32-bit day number counts from a non-negative start and
// all divisions can be unsigned ones.
CalendarDate DateOfDayNumber(std::int32_t dayNumber) {
    constexpr std::int64_t kDaysFromMarchFirstOfYearZero = 305;
    constexpr std::int64_t kEraShift = 14700;  // > 2^31 / 146097
    const auto days = static_cast<std::uint64_t>(
        std::int64_t{dayNumber} + kDaysFromMarchFirstOfYearZero + kEraShift * kDaysPer400Years);
    const std::uint64_t era = days / kDaysPer400Years;
    const auto dayOfEra = static_cast<std::uint32_t>(days - era * kDaysPer400Years);  // 0..146096
    const std::uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0..399
    const std::uint32_t dayOfYear =
        dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // 0..365
    const std::uint32_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March .. 11 = February
    CalendarDate date{};
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.year = static_cast<int>((static_cast<std::int64_t>(era) - kEraShift) * 400 + yearOfEra +
                                 (date.month <= 2 ? 1 : 0));
    return date;
}

bool IsDateSeparator(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case ':':
        case '.':
        case ',':
        case '-':
        case '/':
        case '\\':
            return true;
        default:
            return false;
    }
}

// The leading decimal digits of a token, 0 when there are none. Saturates
// instead of overflowing; such a number is refused later as out of range.
int LeadingNumber(std::string_view token) {
    int value = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            break;
        const int digit = c - '0';
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
    }
    return value;
}

// Runs strftime, growing the buffer as needed. strftime also answers 0 for a
// result that is legitimately empty, so the growth is bounded.
std::string FormatRaw(const std::string& format, const std::tm& tm) {
    if (format.empty())
        return {};
    const size_t limit = std::max<size_t>(4096, format.size() * 256);
    std::string buffer(64 + format.size() * 4, '\0');
    for (;;) {
        const size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &tm);
        if (length > 0) {
            buffer.resize(length);
            return buffer;
        }
        if (buffer.size() >= limit)
            return {};
        buffer.resize(buffer.size() * 4);
    }
}

// Length of the conversion that starts at format[pos] == '%': flags,
// width, an E or O modifier and the conversion character.
size_t ConversionLength(std::string_view format, size_t pos) {
    size_t end = pos + 1;
    while (end < format.size() &&
           std::string_view("_-0^#").find(format[end]) != std::string_view::npos)
        ++end;
    while (end < format.size() && format[end] >= '0' && format[end] <= '9')
        ++end;
    if (end < format.size() && (format[end] == 'E' || format[end] == 'O'))
        ++end;
    return end < format.size() ? end + 1 - pos : format.size() - pos;
}

// strftime writes names in the locale's character set while the format and
// the result are UTF-8. In a UTF-8 locale (or for pure ASCII output) the
// whole result is already right; otherwise each conversion is decoded on its
// own so that the literal UTF-8 text in the format is kept as it is.
std::string FormatUtf8(std::string_view format, const std::tm& tm) {
    std::string whole = FormatRaw(std::string(format), tm);
    if (IsValidUtf8(whole))
        return whole;

    std::string result;
    size_t pos = 0;
    while (pos < format.size()) {
        const size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            result.append(format.substr(pos));
            break;
        }
        result.append(format.substr(pos, percent - pos));
        const size_t length = ConversionLength(format, percent);
        result += LocaleToUtf8(FormatRaw(std::string(format.substr(percent, length)), tm));
        pos = percent + length;
    }
    return result;
}

// The C library's broken-down local time of a date and a time of day, the
// daylight saving time left for the library to find.
std::tm BrokenDown(const CalendarDate& date, std::int32_t secondsOfDay) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = secondsOfDay / 3600;
    tm.tm_min = secondsOfDay / 60 % 60;
    tm.tm_sec = secondsOfDay % 60;
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

bool CDateTime::IsLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}

int CDateTime::DaysInMonth(std::int64_t year, int month) {
    return kDaysOfMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::int64_t CDateTime::DayNumberOf(std::int64_t year, int month, int day) {
    const std::int64_t before = year - 1;
    return day + kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0) +
           kDaysPerYear * before + FloorDiv(before, 4) - FloorDiv(before, 100) +
           FloorDiv(before, 400);
}

CDateTime CDateTime::Now() {
    CDateTime now;
    timespec ts{};
    std::tm local{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
        return now;
    const std::time_t seconds = ts.tv_sec;
    if (!ToLocalTime(seconds, local))
        return now;
    now.SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    now.SetTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
    return now;
}

CDateTime CDateTime::FromDayNumber(std::int32_t dayNumber, std::int32_t secondsOfDay) {
    CDateTime result;
    result.dayNumber_ = dayNumber;
    result.secondsOfDay_ = std::clamp(secondsOfDay, 0, kSecondsPerDay - 1);
    return result;
}

// Called for every scanned file: the C library's fields go straight into the
// day number, without the checks of SetDate and SetTime, which they pass by
// construction (apart from the year limits tested here).
void CDateTime::FromFileTime(std::int64_t unixSeconds) {
    std::tm local{};
    const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    if (seconds == unixSeconds && ToLocalTime(seconds, local)) {
        const std::int64_t year = std::int64_t{local.tm_year} + 1900;
        const std::int64_t dayNumber = DayNumberOf(year, local.tm_mon + 1, local.tm_mday);
        if (year >= 0 && dayNumber <= std::numeric_limits<std::int32_t>::max()) {
            dayNumber_ = static_cast<std::int32_t>(dayNumber);
            // A leap second (tm_sec 60) is shown as the last second of its minute.
            secondsOfDay_ = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
            return;
        }
    }
    dayNumber_ = kUnixEpochDayNumber;
    secondsOfDay_ = 0;
}

std::int64_t CDateTime::ToFileTime() const {
    std::tm local = BrokenDown(DateOfDayNumber(dayNumber_), secondsOfDay_);
    return static_cast<std::int64_t>(std::mktime(&local));
}

bool CDateTime::SetDate(int year, int month, int day) {
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    const std::int64_t dayNumber = DayNumberOf(year, month, day);
    if (dayNumber > std::numeric_limits<std::int32_t>::max())
        return false;
    dayNumber_ = static_cast<std::int32_t>(dayNumber);
    return true;
}

bool CDateTime::SetTime(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    secondsOfDay_ = hour * 3600 + minute * 60 + second;
    return true;
}

CDateTime CDateTime::Add(const CDateTimeSpan& span) const {
    return MovedBy(span.Seconds() / kSecondsPerDay, span.Seconds() % kSecondsPerDay);
}

CDateTime CDateTime::Subtract(const CDateTimeSpan& span) const {
    return MovedBy(-(span.Seconds() / kSecondsPerDay), -(span.Seconds() % kSecondsPerDay));
}

// `seconds` lies strictly between -86400 and 86400, so one carry or one
// borrow brings the time of day back into range, whatever the span's sign.
CDateTime CDateTime::MovedBy(std::int64_t days, std::int64_t seconds) const {
    std::int64_t dayNumber = dayNumber_ + days;
    std::int64_t secondsOfDay = secondsOfDay_ + seconds;
    if (secondsOfDay >= kSecondsPerDay) {
        secondsOfDay -= kSecondsPerDay;
        ++dayNumber;
    } else if (secondsOfDay < 0) {
        secondsOfDay += kSecondsPerDay;
        --dayNumber;
    }
    dayNumber = std::clamp<std::int64_t>(dayNumber, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
    CDateTime result;
    result.dayNumber_ = static_cast<std::int32_t>(dayNumber);
    result.secondsOfDay_ = static_cast<std::int32_t>(secondsOfDay);
    return result;
}

int CDateTime::CompareWithin(const CDateTime& other, const CDateTimeSpan& span) const {
    // Any two values lie less than 2^49 seconds apart; clamping the
    // tolerance to that keeps the arithmetic free of overflow.
    constexpr std::int64_t kLimit = std::int64_t{1} << 50;
    const std::int64_t tolerance = std::clamp(span.Seconds(), -kLimit, kLimit);
    const std::int64_t difference = (std::int64_t{dayNumber_} - other.dayNumber_) * kSecondsPerDay +
                                    (secondsOfDay_ - other.secondsOfDay_);
    if (difference > tolerance)
        return 1;
    if (difference < -tolerance)
        return -1;
    return 0;
}

std::string CDateTime::ToText(std::string_view format) const {
    const CalendarDate date = DateOfDayNumber(dayNumber_);
    if (date.year < 100 || date.year > 9999)
        return "Invalid DateTime";
    std::tm tm = BrokenDown(date, secondsOfDay_);
    // Let the C library supply the zone of that moment (%Z, %z), then put
    // back our own fields, which mktime may have shifted in a DST gap.
    std::tm zoned = tm;
    if (std::mktime(&zoned) != static_cast<std::time_t>(-1)) {
        zoned.tm_year = tm.tm_year;
        zoned.tm_mon = tm.tm_mon;
        zoned.tm_mday = tm.tm_mday;
        zoned.tm_hour = tm.tm_hour;
        zoned.tm_min = tm.tm_min;
        zoned.tm_sec = tm.tm_sec;
        tm = zoned;
    }
    tm.tm_wday = dayNumber_ % 7;  // day 1 (0001-01-01) was a Monday
    tm.tm_yday = static_cast<int>(dayNumber_ - DayNumberOf(date.year, 1, 1));
    return FormatUtf8(format, tm);
}

void CDateTime::FromText(std::string_view text) {
    int numbers[6] = {};  // year, month, day, hour, minute, second
    size_t pos = 0;
    for (int& number : numbers) {
        while (pos < text.size() && IsDateSeparator(text[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < text.size() && !IsDateSeparator(text[pos]))
            ++pos;
        if (pos == start)
            break;
        number = LeadingNumber(text.substr(start, pos - start));
    }
    if (SetDate(numbers[0], numbers[1], numbers[2]))
        SetTime(numbers[3], numbers[4], numbers[5]);
}

int CDateTime::Year() const {
    return DateOfDayNumber(dayNumber_).year;
}

int CDateTime::Month() const {
    return DateOfDayNumber(dayNumber_).month;
}

int CDateTime::Day() const {
    return DateOfDayNumber(dayNumber_).day;
}

}  // namespace vm
