#pragma once

#include <functional>
#include <string>

#include "actions/placeholders.h"

namespace vm {

// What writing a run's log needs from outside the run.
struct LogEnvironment {
    // The program's placeholder values (APP_PATH, APP_DRIVE, HOST_NAME); the
    // job and run values are taken from the run.
    PlaceholderValues program;
    // The drive of a path, ending in the separator: its root on Windows, the
    // mount point holding it on POSIX. Empty: BackupDriveOf.
    std::function<std::string(const std::string&)> driveOf;

    // The running program's values and the real drives.
    static LogEnvironment ForProgram();

    std::string DriveOf(const std::string& path) const;
};

// The drive that holds a path, ending in the separator; empty when the path
// has none (relative or empty).
std::string BackupDriveOf(const std::string& path);

}  // namespace vm
