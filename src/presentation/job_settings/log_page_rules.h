#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vm {

class CBackupJob;

// The number of log files to keep, as typed into the logging page's box:
// the number at the start of the text, 0 when there is none. The page
// takes any number; what a small one means is the log writer's matter.
std::int32_t NumLogfilesFromText(std::string_view text);

// Which controls of the logging page the user may change for a log target.
struct LogPageEnabling {
    bool options = false;         // keep check, number box, content checks, format radios
    bool fixedPath = false;       // fixed directory box and its "..."
    bool driveDirectory = false;  // backup-drive directory box and its "..."

    bool operator==(const LogPageEnabling&) const = default;
};

LogPageEnabling LogPageEnablingFor(std::int32_t logTarget);

// How the logging page finds drives; tests replace the system's answers.
struct DriveLookup {
    // The mount point holding an absolute path (ending in the separator),
    // empty when there is none.
    std::function<std::string(const std::string& path)> mountPointOf;
    // The mount point of the first drive carrying `label`, skipping the
    // drives named in `drivesToIgnore`; empty when none carries it.
    std::function<std::string(const std::string& label, std::string_view drivesToIgnore)>
        driveByLabel;
    // The directory the program file lies in.
    std::string programDirectory;

    // The answers of the running system.
    static DriveLookup ForSystem();
};

// The root of the drive the job's current target settings point at, where
// the browser for the log directory on the backup drive starts: for a fixed
// target the mount point holding it, for a labelled drive the first drive
// with that label (with the job's directory on it), for the program's drive
// the mount point holding the program. Empty when no drive is found.
std::string LogBackupDrive(const CBackupJob& job, std::string_view drivesToIgnore,
                           const DriveLookup& lookup);

// The part of a chosen directory below the drive it lies on ("logs/" for
// "/media/usb/logs/" on "/media/usb/"); the whole path when its drive
// cannot be told.
std::string PartBelowDrive(const std::string& directory, const DriveLookup& lookup);

}  // namespace vm
