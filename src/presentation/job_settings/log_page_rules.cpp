/*
 * Gives the logging page its rules. It turns typed text into a log count and maps a log target to
 * enabled controls. Drive questions are handed to CTargetLocator.
 */
#include "presentation/job_settings/log_page_rules.h"

#include "job/backup_job.h"
#include "presentation/widgets/leading_number.h"

namespace vm {

std::int32_t NumLogfilesFromText(std::string_view text) {
    return LeadingNumber(text);
}

LogPageEnabling LogPageEnablingFor(std::int32_t logTarget) {
    // kLogNone disables everything. The fixed-path and target-drive choices each enable only their
    // own directory box besides the options.
    return {logTarget != CBackupJob::kLogNone, logTarget == CBackupJob::kLogFixedPath,
            logTarget == CBackupJob::kLogTargetDrive};
}

std::string LogBackupDrive(const CBackupJob& job, std::string_view drivesToIgnore,
                           const DriveLookup& lookup) {
    return CTargetLocator(lookup, std::string(drivesToIgnore)).BackupDrive(job);
}

std::string PartBelowDrive(const std::string& directory, const DriveLookup& lookup) {
    const std::string drive = CTargetLocator(lookup, {}).DriveOf(directory);
    // The whole path is returned when no drive is found or when the drive does not prefix the
    // directory as written.
    if (drive.empty() || directory.compare(0, drive.size(), drive) != 0)
        return directory;
    return directory.substr(drive.size());
}

}  // namespace vm
