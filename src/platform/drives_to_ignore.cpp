/*
 * Decides whether a drive is named in the DrivesToIgnore setting. With drive letters, only the
 * drive's first character is looked for in the setting. Otherwise the setting is split at ';',
 * empty items are skipped, and each item is compared by PathsEqual with the mount point, after
 * trailing separators are stripped from both.
 */
#include "platform/drives_to_ignore.h"

namespace vm {

namespace {

std::string_view WithoutTrailingSeparators(std::string_view path, PathStyle style) {
    // size > 1 keeps a lone root separator, so "/" stays "/" instead of becoming empty.
    while (path.size() > 1 && style.IsSeparator(path.back()))
        path.remove_suffix(1);
    return path;
}

}  // namespace

bool IsDriveIgnored(std::string_view drivesToIgnore, std::string_view drive, PathStyle style) {
    if (drive.empty())
        return false;
    if (style.driveLetters)
        return drivesToIgnore.find(drive.front()) != std::string_view::npos;

    const std::string_view mountPoint = WithoutTrailingSeparators(drive, style);
    while (!drivesToIgnore.empty()) {
        const size_t end = drivesToIgnore.find(';');
        const std::string_view item = drivesToIgnore.substr(0, end);
        if (!item.empty() &&
            PathsEqual(WithoutTrailingSeparators(item, style), mountPoint, style)) {
            return true;
        }
        if (end == std::string_view::npos)
            break;
        drivesToIgnore.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace vm
