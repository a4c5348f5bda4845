/*
 * Lists a job's log files in a directory and reads each run's start time from the fixed-width
 * stamp at the end of its name. Parsing counts back from the name's end, so the job name in front
 * may be of any length.
 */
#include "presentation/log_view/log_view_listing.h"

#include <algorithm>

#include "log/log_rotation.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {

namespace {

constexpr size_t kStampLength = 24;  // "YYYY_MM_DD_hh_mm_ss.log" with the '_' before it

// The number of a field of digits; -1 when a character is not a digit.
int FieldNumber(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        // The fields read here have two or four digits, so the value stays at most 9999.
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<CDateTime> LogRunTimeFromName(std::string_view name) {
    if (name.size() < kStampLength)
        return std::nullopt;
    const size_t end = name.size();
    // Example: a name 30 characters long has its year in characters 7 to 10. The underscores
    // between the fields are not checked.
    const int year = FieldNumber(name.substr(end - 23, 4));
    const int month = FieldNumber(name.substr(end - 18, 2));
    const int day = FieldNumber(name.substr(end - 15, 2));
    const int hour = FieldNumber(name.substr(end - 12, 2));
    const int minute = FieldNumber(name.substr(end - 9, 2));
    const int second = FieldNumber(name.substr(end - 6, 2));
    CDateTime time;
    // Any field with a non-digit is rejected here. A false return from SetDate or SetTime also
    // gives none.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 ||
        !time.SetDate(year, month, day) || !time.SetTime(hour, minute, second)) {
        return std::nullopt;
    }
    return time;
}

std::vector<LogViewFile> ListLogViewFiles(std::string directory, const std::string& jobName) {
    std::vector<LogViewFile> files;
    if (directory.empty())
        return files;
    const PathStyle style = PathStyle::Native();
    if (!style.IsSeparator(directory.back()))
        directory += style.separator;
    std::vector<DirEntry> entries;
    // A nonzero result from ListDirectory counts as unreadable and gives an empty list.
    if (ListDirectory(directory, entries) != 0)
        return files;
    for (const DirEntry& entry : entries) {
        // Only regular files that IsLogFileOf accepts are taken. A name whose stamp does not parse
        // is still listed, with no run time.
        if (entry.info.type == EntryType::kFile && IsLogFileOf(entry.name, jobName))
            files.push_back({directory + entry.name, LogRunTimeFromName(entry.name)});
    }
    // Every path shares the directory, so sorting paths sorts the names. The fixed-width stamp
    // then puts one job's runs in time order.
    std::sort(files.begin(), files.end(),
              [](const LogViewFile& a, const LogViewFile& b) { return a.path < b.path; });
    return files;
}

}  // namespace vm
