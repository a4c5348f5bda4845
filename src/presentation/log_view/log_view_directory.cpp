#include "presentation/log_view/log_view_directory.h"

#include "job/backup_job.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// `drive` + `directory`, without doubling the separator between them.
std::string BelowDrive(std::string drive, std::string_view directory) {
    const PathStyle style = PathStyle::Native();
    if (!drive.empty() && style.IsSeparator(drive.back())) {
        while (!directory.empty() && style.IsSeparator(directory.front()))
            directory.remove_prefix(1);
    }
    return drive.append(directory);
}

std::string RootOf(const std::string& path, const DriveLookup& lookup) {
    return path.empty() || !lookup.mountPointOf ? std::string() : lookup.mountPointOf(path);
}

class DirectoryOfJob {
public:
    DirectoryOfJob(const CBackupJob& job, const PlaceholderValues& program,
                   const DriveLookup& lookup, std::string_view drivesToIgnore)
        : job_(job), values_(program), lookup_(lookup), drivesToIgnore_(drivesToIgnore) {
        values_.jobPath = job.jobPath;
        values_.jobDescription = job.description;
    }

    std::string Find() const {
        switch (job_.logTarget) {
            case CBackupJob::kLogFixedPath:
                return Expand(job_.logFixedPath);
            case CBackupJob::kLogTargetDirectory:
                return OnTarget(false);
            case CBackupJob::kLogTargetDrive:
                return OnTarget(true);
            default:
                return {};
        }
    }

private:
    std::string Expand(std::string_view text) const { return ExpandRestricted(text, values_); }

    // The target directory itself, or with `driveDirectory` the log
    // directory on the drive the target lies on.
    std::string OnTarget(bool driveDirectory) const {
        const std::string logDirectory = Expand(job_.logTargetDriveDirectory);
        switch (job_.targetType) {
            case CBackupJob::kTargetFixedPath: {
                const std::string target = Expand(job_.targetFixedPath);
                if (!driveDirectory)
                    return target;
                const std::string root = RootOf(target, lookup_);
                return root.empty() ? std::string() : BelowDrive(root, logDirectory);
            }
            case CBackupJob::kTargetDriveLabel: {
                const std::string label = Expand(job_.targetDriveLabel);
                if (label.empty() || !lookup_.driveByLabel)
                    return {};
                const std::string drive = lookup_.driveByLabel(label, drivesToIgnore_);
                if (drive.empty())
                    return {};
                return BelowDrive(
                    drive, driveDirectory ? logDirectory : Expand(job_.targetDriveLabelDirectory));
            }
            case CBackupJob::kTargetProgramDrive: {
                const std::string root = RootOf(lookup_.programDirectory, lookup_);
                if (root.empty())
                    return {};
                return BelowDrive(
                    root, driveDirectory ? logDirectory : Expand(job_.targetProgramDriveDirectory));
            }
            default:
                return {};
        }
    }

    const CBackupJob& job_;
    PlaceholderValues values_;
    const DriveLookup& lookup_;
    std::string_view drivesToIgnore_;
};

}  // namespace

std::string LogViewDirectory(const CBackupJob& job, const PlaceholderValues& program,
                             const DriveLookup& lookup, std::string_view drivesToIgnore) {
    std::string directory = DirectoryOfJob(job, program, lookup, drivesToIgnore).Find();
    const PathStyle style = PathStyle::Native();
    if (!directory.empty() && !style.IsSeparator(directory.back()))
        directory += style.separator;
    return directory;
}

}  // namespace vm
