#include "presentation/job_settings/log_page_rules.h"

#include "presentation/widgets/leading_number.h"
#include "job/backup_job.h"
#include "platform/program_paths.h"
#include "platform/volumes.h"

namespace vm {

namespace {

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string DriveOf(const std::string& path, const DriveLookup& lookup) {
    return IsAbsolute(path) && lookup.mountPointOf ? lookup.mountPointOf(path) : std::string();
}

}  // namespace

std::int32_t NumLogfilesFromText(std::string_view text) {
    return LeadingNumber(text);
}

LogPageEnabling LogPageEnablingFor(std::int32_t logTarget) {
    return {logTarget != CBackupJob::kLogNone, logTarget == CBackupJob::kLogFixedPath,
            logTarget == CBackupJob::kLogTargetDrive};
}

DriveLookup DriveLookup::ForSystem() {
    DriveLookup lookup;
    lookup.mountPointOf = [](const std::string& path) { return MountPointOf(path); };
    lookup.driveByLabel = [](const std::string& label, std::string_view drivesToIgnore) {
        return FindDriveByLabel(label, drivesToIgnore);
    };
    lookup.programDirectory = ProgramDirectory();
    return lookup;
}

std::string LogBackupDrive(const CBackupJob& job, std::string_view drivesToIgnore,
                           const DriveLookup& lookup) {
    switch (job.targetType) {
        case CBackupJob::kTargetFixedPath:
            return DriveOf(job.targetFixedPath, lookup);
        case CBackupJob::kTargetDriveLabel: {
            if (job.targetDriveLabel.empty() || !lookup.driveByLabel)
                return {};
            const std::string drive = lookup.driveByLabel(job.targetDriveLabel, drivesToIgnore);
            if (drive.empty())
                return {};
            // The job's directory on that drive may itself be another drive
            // mounted there.
            std::string_view directory = job.targetDriveLabelDirectory;
            while (!directory.empty() && directory.front() == '/')
                directory.remove_prefix(1);
            const std::string target = drive + std::string(directory);
            const std::string holding = DriveOf(target, lookup);
            return holding.empty() ? drive : holding;
        }
        case CBackupJob::kTargetProgramDrive:
            return DriveOf(lookup.programDirectory, lookup);
        default:
            return {};
    }
}

std::string PartBelowDrive(const std::string& directory, const DriveLookup& lookup) {
    const std::string drive = DriveOf(directory, lookup);
    if (drive.empty() || directory.compare(0, drive.size(), drive) != 0)
        return directory;
    return directory.substr(drive.size());
}

}  // namespace vm
