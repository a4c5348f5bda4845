#pragma once

#include <string>
#include <string_view>

#include "actions/placeholders.h"
#include "engine/target_locator.h"

namespace vm {

class CBackupJob;

// The directory the log view lists, ending in the separator, worked out
// from the job's settings alone (no target is resolved or checked): the
// fixed log directory, the backup target directory, or a directory on the
// backup drive. Only the placeholders that need no run are expanded
// (APP_PATH, APP_DRIVE, JOB_NAME, JOB_DESCRIPTION, HOST_NAME); the others
// stay in the text. `program` carries the program's values; the job's own
// come from `job`. Empty when the job writes no logs, when the drive of a
// labelled target is not attached, or for a directory that is not absolute
// (as the run writes no log there). See CTargetLocator::LogDirectory.
std::string LogViewDirectory(const CBackupJob& job, const PlaceholderValues& program,
                             const DriveLookup& lookup, std::string_view drivesToIgnore);

}  // namespace vm
