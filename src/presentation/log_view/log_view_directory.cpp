/*
 * Copies the program's placeholder values and fills in the job's own. CTargetLocator then works
 * out the log directory with only those placeholders expanded.
 */
#include "presentation/log_view/log_view_directory.h"

#include "engine/target_locator.h"
#include "job/backup_job.h"

namespace vm {

std::string LogViewDirectory(const CBackupJob& job, const PlaceholderValues& program,
                             const DriveLookup& lookup, std::string_view drivesToIgnore) {
    PlaceholderValues values = program;
    values.jobPath = job.jobPath;
    values.jobDescription = job.description;
    // The lambda captures values by copy, so the locator keeps no reference to this function's
    // local.
    const auto expand = [values](std::string_view text) { return ExpandRestricted(text, values); };
    return CTargetLocator(lookup, std::string(drivesToIgnore), expand).LogDirectory(job);
}

}  // namespace vm
