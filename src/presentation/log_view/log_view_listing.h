#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"

namespace vm {

// One log file of a job as the log view lists it.
struct LogViewFile {
    std::string path;
    // The run's start time from the name; none when the name's digits form
    // no valid date and time.
    std::optional<CDateTime> runTime;
};

// The run time a log file's name carries in its last 24 characters
// ("YYYY_MM_DD_hh_mm_ss.log"): the year starts 23 characters before the
// end, month, day, hour, minute and second 18, 15, 12, 9 and 6. None when
// the name is shorter or the fields form no valid date and time.
std::optional<CDateTime> LogRunTimeFromName(std::string_view name);

// The log files of the job named `jobName` ("<job name>_????_??_??_??_??_??.log")
// in `directory`, in ascending order of their names (so oldest first).
// A missing separator at the end of the directory is added. Empty for an
// empty or unreadable directory.
std::vector<LogViewFile> ListLogViewFiles(std::string directory, const std::string& jobName);

}  // namespace vm
