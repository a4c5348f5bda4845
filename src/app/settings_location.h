#pragma once

#include <string>

namespace vm {

inline constexpr char kSettingsFileName[] = "Vaultmoor.ini";

// Where the settings file in use lives.
struct SettingsLocation {
    bool found = false;
    bool inUserDirectory = false;  // SettingsInUserDirectory
    std::string path;              // empty when not found
};

// Picks the existing, readable settings file: the one beside the program
// (portable use) first, then the one in the user's settings directory.
// Both directories end in the separator. Creates nothing.
SettingsLocation LocateSettingsFile(const std::string& programDirectory,
                                    const std::string& userSettingsDirectory);

// The place of a new settings file once the user has chosen the directory.
// The caller creates the user directory before saving there. Not found when
// that directory is unknown (empty).
SettingsLocation NewSettingsLocation(const std::string& programDirectory,
                                     const std::string& userSettingsDirectory,
                                     bool inUserDirectory);

// Values fixed at start-up for the program's whole lifetime.
struct StartupValues {
    std::string programDirectory;
    std::string userSettingsDirectory;
    bool settingsInUserDirectory = false;
    std::string settingsPath;  // empty while no settings file exists
};

// Fills the start-up values from the platform's program paths and the
// settings file found there.
StartupValues DetermineStartupValues();

}  // namespace vm
