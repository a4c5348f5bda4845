/*
 * Finds the default job beside the settings. When the settings live in the user directory, it
 * seeds the default job there from the program directory.
 */
#include "presentation/main_window/default_job_file.h"

#include <filesystem>
#include <system_error>

#include "job/backup_job.h"

namespace vm {

std::string CDefaultJobFile::Path(const StartupValues& startup) {
    const std::string& directory =
        startup.settingsInUserDirectory ? startup.userSettingsDirectory : startup.programDirectory;
    return directory + kFileName;
}

bool CDefaultJobFile::ProvideInUserDirectory(const StartupValues& startup) {
    if (!startup.settingsInUserDirectory || startup.userSettingsDirectory.empty() ||
        startup.programDirectory.empty())
        return false;
    const std::string target = startup.userSettingsDirectory + kFileName;
    CBackupJob probe;
    // A file that loads as a job is kept. Only one that is absent or cannot be loaded leads to a
    // copy.
    if (probe.Load(target))
        return false;
    std::error_code error;
    // skip_existing leaves an existing but unreadable file as it is and makes copy_file return
    // false. Success needs both a true result and no error code.
    return std::filesystem::copy_file(startup.programDirectory + kFileName, target,
                                      std::filesystem::copy_options::skip_existing, error) &&
           !error;
}

}  // namespace vm
