#pragma once

#include <optional>
#include <string>

#include "engine/target_safety.h"
#include "platform/path_style.h"
#include "platform/volumes.h"

namespace vm {

// Whether two identities stand for one file system: by their UUIDs where
// both have one, else by type, source and device number.
bool IsSameVolume(const VolumeIdentity& a, const VolumeIdentity& b);

// A drive as messages name it: its label, type and UUID (or its source).
std::string DriveName(const VolumeIdentity& drive);

// The problem of a target whose drive is not attached: `targetRoot` (with
// symbolic links resolved) lies at or below the mount point of
// `remembered`, the drive the job's target was on at its last successful
// run, but now lies on `current`, another file system mounted above that
// mount point: the empty directory where the drive is usually mounted, on
// the drive that holds it. A backup there would fill that drive. Result 3,
// naming the drive; nothing when the drive is there, when another drive is
// mounted in its place (drives taken in turns) or when the target has left
// it.
std::optional<TargetProblem> CheckTargetDrive(const std::string& targetRoot,
                                              const VolumeIdentity& remembered,
                                              const VolumeIdentity& current,
                                              PathStyle style = PathStyle::Native());

}  // namespace vm
