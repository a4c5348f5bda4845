/*
 * Decides whether a job's target has landed on the bare mount-point directory of its usual drive.
 * Three things must hold: the target lies under the remembered mount point, the file system now
 * holding it is mounted higher up that path, and that file system is a different one. IsSameVolume
 * settles the last point, and DriveName names the missing drive in the message.
 */
#include "engine/target_drive_check.h"

#include "base/string_table.h"
#include "engine/run_result.h"

namespace vm {

namespace {}  // namespace

bool IsSameVolume(const VolumeIdentity& a, const VolumeIdentity& b) {
    if (!a.uuid.empty() && !b.uuid.empty())
        return a.uuid == b.uuid;
    return a.fsType == b.fsType && a.source == b.source && a.device == b.device;
}

std::string DriveName(const VolumeIdentity& drive) {
    std::string name;
    if (!drive.label.empty())
        name = "\"" + drive.label + "\" ";
    name += "(" + drive.fsType;
    if (!drive.uuid.empty())
        name += ", UUID " + drive.uuid;
    else if (!drive.source.empty())
        name += ", " + drive.source;
    return name + ")";
}

std::optional<TargetProblem> CheckTargetDrive(const std::string& targetRoot,
                                              const VolumeIdentity& remembered,
                                              const VolumeIdentity& current, PathStyle style) {
    const std::string& usual = remembered.mountPoint;
    const std::string& now = current.mountPoint;
    const bool targetOnUsualDrive = !usual.empty() && PathStartsWith(targetRoot, usual, style);
    // Example: usual "/mnt/backup/" and now "/" is mounted above; now "/mnt/backup/" is not,
    // because it must be strictly shorter.
    const bool mountedAbove =
        now.size() < usual.size() && !now.empty() && PathStartsWith(usual, now, style);
    if (!targetOnUsualDrive || !mountedAbove || IsSameVolume(remembered, current))
        return std::nullopt;
    TargetProblem problem;
    problem.resultCode = kResultTargetDriveNotFound;
    problem.message = FormatText(TextId::kTargetDriveMissing, targetRoot.c_str(),
                                 DriveName(remembered).c_str(), usual.c_str(), now.c_str());
    problem.note = problem.message;
    // The note for the log keeps the whole message on one line.
    for (char& c : problem.note) {
        if (c == '\n')
            c = ' ';
    }
    return problem;
}

}  // namespace vm
