#pragma once

#include "settings/window_rect.h"

namespace vm {

struct CAppContext;

// The size of the primary screen, which window positions are fitted onto.
ScreenSize PrimaryScreenSize();

// Loads the settings file that app.startup names (from
// DetermineStartupValues). Without one it asks where a new file is to be
// made (CSettingsNotFoundDlg), makes it there with every default and on
// failure says so (message 1069) and goes on with the settings in memory.
// Returns false when the user cancelled: the program ends.
bool PrepareSettings(CAppContext& app, ScreenSize screen);

}  // namespace vm
