#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"

namespace vm {

// The values that $NAME$ placeholders stand for.
struct PlaceholderValues {
    std::string programDirectory;  // APP_PATH, ends in the separator
    std::string programDrive;      // APP_DRIVE, see ProgramDrive()
    std::string jobPath;           // JOB_NAME comes from it; empty: the job has no file
    std::string jobDescription;    // JOB_DESCRIPTION
    std::string hostName;          // HOST_NAME
    // The run in progress.
    std::string logFilePath;      // LOGFILE_PATH
    CDateTime startTime;          // BACKUP_STARTTIME
    CDateTime endTime;            // BACKUP_ENDTIME
    int runOperation = 0;         // BACKUP_ACTIONS: bit 0 backup, bit 1 cleanup
    std::int32_t resultCode = 0;  // BACKUP_RESULT, BACKUP_TEXTRESULT
};

// The program's own values: its directory, its drive and the computer name.
// The job and run values are left for the caller.
PlaceholderValues ProgramPlaceholderValues();

// APP_DRIVE of a program directory: "C:" on Windows; on POSIX the mount
// point holding it without the trailing '/' (empty for '/').
std::string ProgramDrive(const std::string& programDirectory);

// Replaces every placeholder of `text`.
std::string Expand(std::string_view text, const PlaceholderValues& values);
// Replaces only APP_PATH, APP_DRIVE, JOB_NAME, JOB_DESCRIPTION and
// HOST_NAME; the run's placeholders stay in the text. For use outside a run.
std::string ExpandRestricted(std::string_view text, const PlaceholderValues& values);

}  // namespace vm
