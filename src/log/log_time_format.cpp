/*
 * Formats log times in three fixed layouts, and measures and prints whole-second spans between two
 * times.
 */
#include "log/log_time_format.h"

#include "base/str_printf.h"

namespace vm {

std::string FormatLogTime(const CDateTime& time, LogTimeForm form) {
    const char* format = "%04d_%02d_%02d_%02d_%02d_%02d";
    if (form == LogTimeForm::kMachine)
        format = "%04d %02d %02d %02d %02d %02d";
    else if (form == LogTimeForm::kHuman)
        format = "%04d-%02d-%02d, %02d:%02d:%02d";
    return StrPrintf(format, time.Year(), time.Month(), time.Day(), time.Hour(), time.Minute(),
                     time.Second());
}

std::int64_t SecondsBetween(const CDateTime& start, const CDateTime& end) {
    // Example: from 23:59:50 on one day to 00:00:10 on the next is one day of kSecondsPerDay plus
    // (10 − 86390), that is 20 seconds.
    return (static_cast<std::int64_t>(end.DayNumber()) - start.DayNumber()) *
               CDateTime::kSecondsPerDay +
           (end.SecondsOfDay() - start.SecondsOfDay());
}

std::string FormatDuration(std::int64_t seconds) {
    // The sign is printed once and the magnitude is split, so -3725 gives -01:02:05 and 90000
    // gives 25:00:00.
    const std::int64_t span = seconds < 0 ? -seconds : seconds;
    return StrPrintf("%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "",
                     static_cast<long long>(span / 3600), static_cast<long long>(span / 60 % 60),
                     static_cast<long long>(span % 60));
}

}  // namespace vm
