#include "presentation/program/startup_settings.h"

#include "platform/program_paths.h"

namespace vm {

bool LoadStartupSettings(const StartupValues& values, ScreenSize screen, CSettings& settings) {
    if (values.settingsPath.empty()) {
        settings.ResetToDefaults(screen);
        return false;
    }
    return settings.Load(values.settingsPath, screen);
}

bool CreateSettingsFile(StartupValues& values, bool inUserDirectory, CSettings& settings) {
    const SettingsLocation location =
        NewSettingsLocation(values.programDirectory, values.userSettingsDirectory, inUserDirectory);
    values.settingsInUserDirectory = inUserDirectory;
    values.settingsPath = location.path;
    if (!location.found)
        return false;
    // An existing level is fine; a level that cannot be made shows up as the
    // failed save below.
    if (inUserDirectory)
        CreateDirectories(values.userSettingsDirectory);
    return settings.Save(location.path);
}

}  // namespace vm
