#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_location.h"
#include "platform/power.h"
#include "presentation/program/lang_interface.h"
#include "settings/settings.h"

namespace vm {

// What start-up hands the main window for the program's whole life: the
// fixed start-up values, the settings in use, the language in use and the
// power service (tests give a fake one).
struct CAppContext {
    StartupValues startup;
    CSettings settings;
    // Lower-case name of the language in use: the manual's sub-directory
    // below "doc" ("english" without a language pack).
    std::string languageName = "english";
    // The language packs beside the program and the one loaded.
    CLangInterface language;
    // The languages the Options dialog offers: 1033, then the language of
    // every pack found (CLangInterface::ListLanguages), filled at start-up.
    std::vector<int> languageIds{kEnglishLanguageId};
    std::function<std::unique_ptr<PowerManager>()> powerManager = CreateSystemPowerManager;

    // The directory of "DefaultJob.vmj": the user settings directory when the
    // settings live there, else the program directory.
    std::string DefaultJobDirectory() const {
        return startup.settingsInUserDirectory ? startup.userSettingsDirectory
                                               : startup.programDirectory;
    }
    // Saves the settings to their file; false when that failed (the main
    // window stays silent about it).
    bool SaveSettings() {
        return !startup.settingsPath.empty() && settings.Save(startup.settingsPath);
    }
};

}  // namespace vm
