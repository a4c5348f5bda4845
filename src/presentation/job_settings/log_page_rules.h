#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/target_locator.h"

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

// The root of the drive the job's current target settings point at, where
// the browser for the log directory on the backup drive starts: the drive
// holding the target root as the settings are written (placeholders are not
// replaced). Empty when no drive is found. See CTargetLocator::BackupDrive.
std::string LogBackupDrive(const CBackupJob& job, std::string_view drivesToIgnore,
                           const DriveLookup& lookup);

// The part of a chosen directory below the drive it lies on ("logs/" for
// "/media/usb/logs/" on "/media/usb/"); the whole path when its drive
// cannot be told.
std::string PartBelowDrive(const std::string& directory, const DriveLookup& lookup);

}  // namespace vm
