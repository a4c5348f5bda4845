/*
 * Turns a job's target and log settings into paths, touching the system only through the drive
 * lookups. TargetRoot picks a path by target type and returns it with a result code. BackupDrive
 * and the one-argument LogDirectory build on TargetRoot, while DriveOf and BelowDrive find and
 * join drives and directories. Drive queries go through the replaceable DriveLookup functions, and
 * job texts go through the optional expander. A missing lookup function yields an empty drive, and
 * a missing expander leaves the text as written.
 */
#include "engine/target_locator.h"

#include <utility>

#include "engine/file_name.h"
#include "engine/run_result.h"
#include "job/backup_job.h"
#include "platform/program_paths.h"
#include "platform/volumes.h"

namespace vm {

DriveLookup DriveLookup::ForSystem() {
    DriveLookup lookup;
    // Lambdas wrap the platform functions, so a test can put its own std::function in their place.
    lookup.mountPointOf = [](const std::string& path) { return MountPointOf(path); };
    lookup.driveByLabel = [](const std::string& label, std::string_view drivesToIgnore) {
        return FindDriveByLabel(label, drivesToIgnore);
    };
    // Reads the program directory once here rather than at each lookup.
    lookup.programDirectory = ProgramDirectory();
    return lookup;
}

CTargetLocator::CTargetLocator(DriveLookup lookup, std::string drivesToIgnore, Expander expand,
                               PathStyle style)
    : lookup_(std::move(lookup)),
      drivesToIgnore_(std::move(drivesToIgnore)),
      expand_(std::move(expand)),
      style_(style) {}

LocatedTarget CTargetLocator::TargetRoot(const CBackupJob& job) const {
    switch (job.targetType) {
        case CBackupJob::kTargetFixedPath: {
            std::string root = Expand(job.targetFixedPath);
            // The path is expanded first, so placeholders that expand to nothing also count as not
            // specified.
            const int code = root.empty() ? kResultTargetNotSpecified : kResultNoError;
            return {std::move(root), code};
        }
        case CBackupJob::kTargetDriveLabel: {
            if (job.targetDriveLabel.empty())
                return {{}, kResultTargetNotSpecified};
            const std::string label = Expand(job.targetDriveLabel);
            // A label that expands to empty, or a missing lookup, leads to "drive not found"
            // rather than "not specified".
            const std::string drive = label.empty() || !lookup_.driveByLabel
                                          ? std::string()
                                          : lookup_.driveByLabel(label, drivesToIgnore_);
            if (drive.empty())
                return {{}, kResultTargetDriveNotFound};
            // Example: drive "/media/usb/" and directory "/Backup" give "/media/usb/Backup".
            return {BelowDrive(drive, Expand(job.targetDriveLabelDirectory), style_),
                    kResultNoError};
        }
        case CBackupJob::kTargetProgramDrive: {
            // A program whose drive cannot be told has no target to offer.
            const std::string drive = DriveOf(lookup_.programDirectory);
            if (drive.empty())
                return {{}, kResultTargetDriveNotFound};
            return {BelowDrive(drive, Expand(job.targetProgramDriveDirectory), style_),
                    kResultNoError};
        }
        default:
            return {{}, kResultTargetNotSpecified};
    }
}

std::string CTargetLocator::BackupDrive(const CBackupJob& job) const {
    return DriveOf(TargetRoot(job).root);
}

std::string CTargetLocator::LogDirectory(const CBackupJob& job,
                                         const std::string& targetRoot) const {
    std::string directory;
    switch (job.logTarget) {
        case CBackupJob::kLogTargetDirectory:
            // The target root may be empty here; the root check below then gives no directory.
            directory = targetRoot;
            break;
        case CBackupJob::kLogFixedPath:
            directory = Expand(job.logFixedPath);
            break;
        case CBackupJob::kLogTargetDrive: {
            // Without a target there is no backup drive.
            const std::string drive = DriveOf(targetRoot);
            if (!drive.empty())
                directory = BelowDrive(drive, Expand(job.logTargetDriveDirectory), style_);
            break;
        }
        default:
            break;
    }
    if (directory.empty())
        return {};
    // Example: "/var/log/vm" becomes "/var/log/vm/".
    if (!style_.IsSeparator(directory.back()))
        directory += style_.separator;
    // A relative path has no root, so it yields no log directory.
    if (CFileName(directory, style_).Root().empty())
        return {};
    return directory;
}

std::string CTargetLocator::LogDirectory(const CBackupJob& job) const {
    // Finding a labelled drive reads every drive's label: only when needed.
    const bool onTarget = job.logTarget == CBackupJob::kLogTargetDirectory ||
                          job.logTarget == CBackupJob::kLogTargetDrive;
    return LogDirectory(job, onTarget ? TargetRoot(job).root : std::string());
}

std::string CTargetLocator::DriveOf(const std::string& path) const {
    // A path counts as absolute when it starts with a separator or has a root; only then is the
    // mount point looked up.
    const bool absolute = !path.empty() && (style_.IsSeparator(path.front()) ||
                                            !CFileName(path, style_).Root().empty());
    return absolute && lookup_.mountPointOf ? lookup_.mountPointOf(path) : std::string();
}

std::string CTargetLocator::BelowDrive(const std::string& drive, std::string_view directory,
                                       PathStyle style) {
    // The drive root ends in a separator already; a directory written with a
    // leading one would otherwise double it.
    while (!directory.empty() && style.IsSeparator(directory.front()))
        directory.remove_prefix(1);
    std::string path = drive;
    // Example: drive "/mnt/x" and "Logs" give "/mnt/x/Logs"; drive "/mnt/x/" gets no second
    // separator; an empty directory returns the drive unchanged.
    if (!path.empty() && !style.IsSeparator(path.back()) && !directory.empty())
        path += style.separator;
    path += directory;
    return path;
}

std::string CTargetLocator::Expand(std::string_view text) const {
    // Without an expander the text is copied unchanged.
    return expand_ ? expand_(text) : std::string(text);
}

}  // namespace vm
