#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace vm {

class CBackupJob;

// How drives are found; tests replace the system's answers.
struct DriveLookup {
    // The mount point holding an absolute path (ending in the separator),
    // empty when there is none.
    std::function<std::string(const std::string& path)> mountPointOf;
    // The mount point of the first drive carrying `label`, skipping the
    // drives named in `drivesToIgnore`; empty when none carries it.
    std::function<std::string(const std::string& label, std::string_view drivesToIgnore)>
        driveByLabel;
    // The directory the program file lies in; its drive is the program's
    // drive.
    std::string programDirectory;

    // The answers of the running system.
    static DriveLookup ForSystem();
};

// Where the job's target settings lead.
struct LocatedTarget {
    // The target root as the settings name it: not checked, not created,
    // not necessarily ending in the separator. Empty when not found.
    std::string root;
    // kResultNoError, kResultTargetNotSpecified (no path, no label, unknown
    // target type) or kResultTargetDriveNotFound.
    int resultCode = 0;
};

// Where a job's target root, its backup drive and its log directory lie,
// worked out from the job's settings alone: the run, the log view and the
// logging page all ask here, so they agree. Nothing is checked or created.
class CTargetLocator {
public:
    // Replaces the placeholders of a job text.
    using Expander = std::function<std::string(std::string_view)>;

    // Without `expand` the job's texts are taken as written.
    CTargetLocator(DriveLookup lookup, std::string drivesToIgnore, Expander expand = {},
                   PathStyle style = PathStyle::Native());

    // The target root by the job's target type: the fixed path, the
    // directory on the drive carrying the label, or the directory on the
    // program's drive.
    LocatedTarget TargetRoot(const CBackupJob& job) const;

    // The drive that holds the job's target root (a drive mounted inside
    // the labelled drive, when the target lies there); empty when there is
    // none.
    std::string BackupDrive(const CBackupJob& job) const;

    // The directory the job's logs go to, ending in the separator, by the
    // job's logging target: the fixed log directory, the target root, or
    // the log directory on the drive holding the target root. `targetRoot`
    // is the run's (empty when it is not known). Empty for "Don't create
    // log files" and for a directory that cannot be determined or is not
    // absolute.
    std::string LogDirectory(const CBackupJob& job, const std::string& targetRoot) const;
    // The same, with the target root worked out from the settings when the
    // logging target needs it.
    std::string LogDirectory(const CBackupJob& job) const;

    // The drive holding an absolute path; empty for a relative one.
    std::string DriveOf(const std::string& path) const;

    // `drive` followed by `directory`, which is given relative to it: a
    // leading separator of `directory` is dropped and one separator put
    // between them.
    static std::string BelowDrive(const std::string& drive, std::string_view directory,
                                  PathStyle style = PathStyle::Native());

private:
    std::string Expand(std::string_view text) const;

    DriveLookup lookup_;
    std::string drivesToIgnore_;
    Expander expand_;
    PathStyle style_;
};

}  // namespace vm
