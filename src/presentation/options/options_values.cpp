/*
 * Converts between the settings and the flat values the Options dialog edits, reshaping the few
 * that differ. Drive types move between a bit mask and six checks, the recent-job count becomes a
 * zero-based combo index, and the ignored-drive text is normalized on the way back. FromSettings
 * and StoreInto cover the same settings. A round trip therefore leaves values unchanged except
 * where they are clamped, mapped or upper-cased.
 */
#include "presentation/options/options_values.h"

#include <algorithm>

#include "settings/settings.h"

namespace vm {

OptionsValues OptionsValues::FromSettings(const CSettings& settings) {
    OptionsValues values;
    values.checkJobConsistencyOnLoad = settings.CheckJobConsistencyOnLoad();
    // Any stored value other than 1 reads as 0, so the dialog's two choices always get a valid
    // index.
    values.jobDirectoryMethod = settings.JobDirectoryMethod() == 1 ? 1 : 0;
    values.defaultJobDirectory = settings.DefaultJobDirectory();
    values.driveTypes = DriveTypeChecks(settings.DriveTypesToShow());
    values.drivesToIgnore = settings.DrivesToIgnore();
    values.showHiddenDir = settings.ShowHiddenDir();
    values.showSystemDir = settings.ShowSystemDir();
    values.showReparsePoints = settings.ShowReparsePoints();
    values.partSelDirItalic = settings.PartSelDirItalic();
    values.partSelDirColored = settings.PartSelDirColored();
    values.partSelDirColor = settings.PartSelDirColor();
    values.recentIndex = RecentIndex(settings.MaxRecentJobs());
    values.showFullPath = settings.ShowFullPath();
    values.useRelativePaths = settings.UseRelativePaths();
    values.autoCheck = settings.AutoCheck();
    values.autoCheckInterval = settings.AutoCheckInterval();
    values.language = settings.Language();
    return values;
}

void OptionsValues::StoreInto(CSettings& settings, PathStyle style) const {
    settings.SetCheckJobConsistencyOnLoad(checkJobConsistencyOnLoad);
    settings.SetJobDirectoryMethod(jobDirectoryMethod);
    settings.SetDefaultJobDirectory(defaultJobDirectory);
    // Bits above the six the dialog shows stay as they were.
    settings.SetDriveTypesToShow((settings.DriveTypesToShow() & ~0x3F) |
                                 DriveTypesToShow(driveTypes));
    settings.SetDrivesToIgnore(IgnoredDrivesText(drivesToIgnore, style));
    settings.SetShowHiddenDir(showHiddenDir);
    settings.SetShowSystemDir(showSystemDir);
    settings.SetShowReparsePoints(showReparsePoints);
    settings.SetPartSelDirItalic(partSelDirItalic);
    settings.SetPartSelDirColored(partSelDirColored);
    settings.SetPartSelDirColor(partSelDirColor);
    // Reverses RecentIndex: the index is clamped to 0..9 and 1 is added. Combo item 4 stores 5,
    // and out-of-range indexes store 1 or 10.
    settings.SetMaxRecentJobs(std::clamp(recentIndex, 0, kRecentChoices - 1) + 1);
    settings.SetShowFullPath(showFullPath);
    settings.SetUseRelativePaths(useRelativePaths);
    settings.SetAutoCheck(autoCheck);
    settings.SetAutoCheckInterval(autoCheckInterval);
    settings.SetLanguage(language);
}

std::array<bool, OptionsValues::kDriveTypeCount> OptionsValues::DriveTypeChecks(
    int driveTypesToShow) {
    std::array<bool, kDriveTypeCount> checks{};
    for (int i = 0; i < kDriveTypeCount; ++i)
        checks[static_cast<size_t>(i)] = (driveTypesToShow & (1 << i)) != 0;
    return checks;
}

int OptionsValues::DriveTypesToShow(const std::array<bool, kDriveTypeCount>& checks) {
    int bits = 0;
    // Only bits 0 to 5 come back, so DriveTypesToShow(DriveTypeChecks(x)) equals x & 0x3F.
    // StoreInto restores the higher bits from the settings.
    for (int i = 0; i < kDriveTypeCount; ++i) {
        if (checks[static_cast<size_t>(i)])
            bits |= 1 << i;
    }
    return bits;
}

int OptionsValues::RecentIndex(int maxRecentJobs) {
    // Clamps before subtracting, so a stored count of 0 or less gives index 0 and any count above
    // 10 gives 9.
    return std::clamp(maxRecentJobs, 1, kRecentChoices) - 1;
}

std::string IgnoredDrivesText(std::string_view typed, PathStyle style) {
    std::string text(typed);
    // Only ASCII a-z change, and only for a path style with drive letters. Every other character,
    // separators included, passes through unchanged.
    if (style.driveLetters) {
        std::transform(text.begin(), text.end(), text.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
    }
    return text;
}

}  // namespace vm
