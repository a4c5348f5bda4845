#pragma once

// A home of its own for a main window under test: HOME and XDG_CONFIG_HOME
// point into `temp`, the settings file lives in the user directory
// config/Vaultmoor/ below it, and the program directory is `programDir`.

#include <stdlib.h>

#include <string>

#include "presentation/program/app_context.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace vm::test {

inline void UseTestHome(const TempDir& temp, const std::string& programDir,
                        const std::string& userDir, const ScreenSize& screen, CAppContext& app) {
    ::setenv("HOME", temp.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", temp.PathOf("config").c_str(), 1);
    app.startup.programDirectory = programDir;
    app.startup.userSettingsDirectory = userDir;
    app.startup.settingsInUserDirectory = true;
    app.startup.settingsPath = userDir + "Vaultmoor.ini";
    app.settings = CSettings(screen);
}

}  // namespace vm::test
