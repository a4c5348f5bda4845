#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/ini_file.h"
#include "platform/path_style.h"

namespace vm {

class CSettings;

// The values the Options dialog edits, as its controls hold them. The dialog
// works on this copy; only OK stores it into the settings.
struct OptionsValues {
    // The drive-type checks in the dialog's order: floppy, removable, fixed,
    // network, optical, RAM disk (bits 0 to 5 of DriveTypesToShow).
    static constexpr int kDriveTypeCount = 6;
    // The recent-job combo offers 1 to 10 entries.
    static constexpr int kRecentChoices = 10;
    // The update check's interval in days.
    static constexpr int kMinCheckInterval = 0;
    static constexpr int kMaxCheckInterval = 365;

    bool checkJobConsistencyOnLoad = false;
    int jobDirectoryMethod = 0;  // 0 the last directory, 1 the fixed one
    std::string defaultJobDirectory;
    std::array<bool, kDriveTypeCount> driveTypes{};
    std::string drivesToIgnore;
    bool showHiddenDir = false;
    bool showSystemDir = false;
    bool showReparsePoints = false;
    bool partSelDirItalic = false;
    bool partSelDirColored = false;
    Color partSelDirColor = 0;
    int recentIndex = 0;  // combo item: MaxRecentJobs - 1
    bool showFullPath = false;
    bool useRelativePaths = false;
    bool autoCheck = false;
    int autoCheckInterval = 0;
    int language = 0;

    static OptionsValues FromSettings(const CSettings& settings);
    // Stores every value (the drive list in its stored form).
    void StoreInto(CSettings& settings, PathStyle style = PathStyle::Native()) const;

    static std::array<bool, kDriveTypeCount> DriveTypeChecks(int driveTypesToShow);
    static int DriveTypesToShow(const std::array<bool, kDriveTypeCount>& checks);
    static int RecentIndex(int maxRecentJobs);
    static bool IsValidCheckInterval(int days) {
        return days >= kMinCheckInterval && days <= kMaxCheckInterval;
    }
};

// The drives to ignore as stored and shown: drive letters in upper case
// ("d, e" becomes "D, E"); mount points, where case matters, as typed.
std::string IgnoredDrivesText(std::string_view typed, PathStyle style = PathStyle::Native());

}  // namespace vm
