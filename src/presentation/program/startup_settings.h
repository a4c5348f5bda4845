#pragma once

#include "app/settings_location.h"
#include "settings/settings.h"

namespace vm {

// Loads the settings file that start-up found (values.settingsPath) with the
// window rectangles fitted onto `screen`, the primary screen. Returns false
// when there is none or it cannot be read; every value then holds its
// default for `screen`.
bool LoadStartupSettings(const StartupValues& values, ScreenSize screen, CSettings& settings);

// Makes a new settings file at the place the user chose when none was
// found: in the user settings directory (every missing level of it created
// first) or beside the program. `values` takes the new place whether or not
// the file could be written, so later saves try it again; returns false when
// writing `settings` there failed (the program then goes on with the
// settings in memory).
bool CreateSettingsFile(StartupValues& values, bool inUserDirectory, CSettings& settings);

}  // namespace vm
