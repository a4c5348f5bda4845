/*
 * Supplies log writing with the program's placeholder values and a drive lookup that falls back to
 * the real drives.
 */
#include "log/log_environment.h"

#include "engine/file_name.h"
#include "platform/path_style.h"
#include "platform/volumes.h"

namespace vm {

LogEnvironment LogEnvironment::ForProgram() {
    LogEnvironment env;
    env.program = ProgramPlaceholderValues();
    return env;
}

std::string LogEnvironment::DriveOf(const std::string& path) const {
    return driveOf ? driveOf(path) : BackupDriveOf(path);
}

std::string BackupDriveOf(const std::string& path) {
    // Chosen at compile time: drive-letter systems use the path's root, others its mount point.
    if constexpr (PathStyle::Native().driveLetters)
        return CFileName(path).Root();
    else
        return path.empty() ? std::string() : MountPointOf(path);
}

}  // namespace vm
