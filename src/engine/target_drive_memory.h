#pragma once

#include <optional>
#include <string>

#include "platform/volumes.h"

namespace vm {

// Remembers for each job the drive (file system) its target was on at its
// last successful run, so that a run can tell when that drive is missing
// (CheckTargetDrive). Kept outside every target, in an INI file of its own
// beside the settings file: one section "TargetDrive.<hash of the job
// path>" per job with the job's path and the drive's identity. The job that
// was never saved has the empty path.
class CTargetDriveMemory {
public:
    static constexpr char kFileName[] = "TargetDrives.ini";

    // The memory file beside the settings file `settingsPath`; empty (no
    // memory) when that is empty.
    static std::string FileBeside(const std::string& settingsPath);

    // An empty `file` remembers nothing.
    explicit CTargetDriveMemory(std::string file);

    std::optional<VolumeIdentity> Recall(const std::string& jobPath) const;
    // Creates the file's directory when needed. Returns whether the drive
    // is on record now.
    bool Remember(const std::string& jobPath, const VolumeIdentity& drive) const;
    // The user moved the target: the job's drive is no longer expected.
    // Returns whether nothing is on record for the job now.
    bool Forget(const std::string& jobPath) const;

private:
    const std::string file_;
};

}  // namespace vm
