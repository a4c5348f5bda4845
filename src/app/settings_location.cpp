#include "app/settings_location.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/program_paths.h"

namespace vm {
namespace {

// "Could be read": a regular file (or a link to one) that opens for reading.
bool IsReadableFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

}  // namespace

SettingsLocation LocateSettingsFile(const std::string& programDirectory,
                                    const std::string& userSettingsDirectory) {
    for (const bool inUser : {false, true}) {
        const std::string& directory = inUser ? userSettingsDirectory : programDirectory;
        if (directory.empty())
            continue;  // not a name relative to the current directory
        const std::string path = directory + kSettingsFileName;
        if (IsReadableFile(path))
            return {true, inUser, path};
    }
    return {};
}

SettingsLocation NewSettingsLocation(const std::string& programDirectory,
                                     const std::string& userSettingsDirectory,
                                     bool inUserDirectory) {
    const std::string& directory = inUserDirectory ? userSettingsDirectory : programDirectory;
    // Without a known directory there is no place: never fall back to a name
    // relative to the current directory.
    if (directory.empty())
        return {false, inUserDirectory, {}};
    return {true, inUserDirectory, directory + kSettingsFileName};
}

StartupValues DetermineStartupValues() {
    StartupValues values;
    values.programDirectory = ProgramDirectory();
    values.userSettingsDirectory = UserSettingsDirectory();
    const SettingsLocation location =
        LocateSettingsFile(values.programDirectory, values.userSettingsDirectory);
    values.settingsInUserDirectory = location.inUserDirectory;
    values.settingsPath = location.path;
    return values;
}

}  // namespace vm
