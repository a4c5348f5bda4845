#pragma once

#include <string_view>

#include "platform/path_style.h"

namespace vm {

// Whether the setting DrivesToIgnore names a drive. With drive letters the
// setting is a run of letters, and the drive's letter is looked for in it
// exactly as typed. Otherwise it holds mount points separated by ";", and
// the drive's mount point must equal one of them (a trailing separator on
// either side does not matter).
bool IsDriveIgnored(std::string_view drivesToIgnore, std::string_view drive,
                    PathStyle style = PathStyle::Native());

}  // namespace vm
