#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/ini_file.h"
#include "settings/recent_job_list.h"
#include "settings/window_rect.h"

namespace vm {

// The program-wide settings that are not part of a job, kept in the settings
// file. The document read by Load stays a member until the next Save, so a
// hand-edited file keeps its comments, blank lines and order.
class CSettings {
public:
    // Bits of DriveTypesToShow.
    enum DriveType : int {
        kFloppy = 0x01,
        kRemovable = 0x02,
        kFixed = 0x04,
        kNetwork = 0x08,
        kOptical = 0x10,
        kRamDisk = 0x20,
    };
    // The run window's height is fixed and never stored.
    static constexpr int kBackupDlgHeight = 223;

    // Every value holds its default for the given screen.
    explicit CSettings(ScreenSize screen = kConsoleScreen);

    // Reads the file; every value missing from it (or all of them when the
    // file cannot be read) gets its default. Window rectangles are fitted
    // onto `screen`, the primary screen. Returns whether the file was read.
    bool Load(const std::string& path, ScreenSize screen);
    // Writes every value; an empty path means the file loaded or saved last.
    bool Save(const std::string& path = {});
    // The file loaded or saved last.
    const std::string& Path() const { return ini_.Path(); }
    // The system error code of a failed Load, 0 after a good one.
    int LastLoadError() const { return ini_.LastError(); }

    // Puts every value back to its default for the given screen.
    void ResetToDefaults(ScreenSize screen);

    // Section "Settings".
    int JobDirectoryMethod() const { return jobDirectoryMethod_; }
    void SetJobDirectoryMethod(int value) { jobDirectoryMethod_ = value; }
    const std::string& DefaultJobDirectory() const { return defaultJobDirectory_; }
    void SetDefaultJobDirectory(std::string value) { defaultJobDirectory_ = std::move(value); }
    const std::string& LastJobDirectory() const { return lastJobDirectory_; }
    void SetLastJobDirectory(std::string value) { lastJobDirectory_ = std::move(value); }
    bool CheckJobConsistencyOnLoad() const { return checkJobConsistencyOnLoad_; }
    void SetCheckJobConsistencyOnLoad(bool value) { checkJobConsistencyOnLoad_ = value; }
    int DriveTypesToShow() const { return driveTypesToShow_; }
    void SetDriveTypesToShow(int value) { driveTypesToShow_ = value; }
    const std::string& DrivesToIgnore() const { return drivesToIgnore_; }
    void SetDrivesToIgnore(std::string value) { drivesToIgnore_ = std::move(value); }
    // Whether the folder tree and the drive search skip this drive (its
    // letter, or its mount point on systems without drive letters).
    bool IgnoresDrive(std::string_view drive) const;
    bool ShowHiddenDir() const { return showHiddenDir_; }
    void SetShowHiddenDir(bool value) { showHiddenDir_ = value; }
    bool ShowSystemDir() const { return showSystemDir_; }
    void SetShowSystemDir(bool value) { showSystemDir_ = value; }
    bool ShowReparsePoints() const { return showReparsePoints_; }
    void SetShowReparsePoints(bool value) { showReparsePoints_ = value; }
    bool PartSelDirItalic() const { return partSelDirItalic_; }
    void SetPartSelDirItalic(bool value) { partSelDirItalic_ = value; }
    bool PartSelDirColored() const { return partSelDirColored_; }
    void SetPartSelDirColored(bool value) { partSelDirColored_ = value; }
    Color PartSelDirColor() const { return partSelDirColor_; }
    void SetPartSelDirColor(Color value) { partSelDirColor_ = value; }
    int Language() const { return language_; }
    void SetLanguage(int value) { language_ = value; }

    // Section "WindowSettings".
    bool SaveWindowPos() const { return saveWindowPos_; }
    void SetSaveWindowPos(bool value) { saveWindowPos_ = value; }
    const WindowRect& MainWindow() const { return mainWindow_; }
    void SetMainWindow(const WindowRect& rect) { mainWindow_ = rect; }
    // Its height is always kBackupDlgHeight.
    const WindowRect& BackupDlg() const { return backupDlg_; }
    void SetBackupDlg(const WindowRect& rect);
    const WindowRect& CleanupConfirmationDlg() const { return cleanupConfirmationDlg_; }
    void SetCleanupConfirmationDlg(const WindowRect& rect) { cleanupConfirmationDlg_ = rect; }

    // Section "RecentJobs".
    int MaxRecentJobs() const { return maxRecentJobs_; }
    // Kept within 0 to CRecentJobList::kMaxEntries.
    void SetMaxRecentJobs(int value);
    const CRecentJobList& RecentJobs() const { return recentJobs_; }
    CRecentJobList& RecentJobs() { return recentJobs_; }
    // Enters an opened or saved job file under UseRelativePaths and
    // MaxRecentJobs; true when the list changed and should be saved.
    bool AddRecentJob(std::string_view path, std::string_view programDirectory);
    bool ShowFullPath() const { return showFullPath_; }
    void SetShowFullPath(bool value) { showFullPath_ = value; }
    bool UseRelativePaths() const { return useRelativePaths_; }
    void SetUseRelativePaths(bool value) { useRelativePaths_ = value; }

    // Section "UpdateCheck".
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool value) { autoCheck_ = value; }
    int AutoCheckInterval() const { return autoCheckInterval_; }
    void SetAutoCheckInterval(int value) { autoCheckInterval_ = value; }
    const CDateTime& LastAutoCheck() const { return lastAutoCheck_; }
    void SetLastAutoCheck(const CDateTime& value) { lastAutoCheck_ = value; }
    // The home-page server: a host name, optionally with ":port" (80 when
    // none). Default: text 2000.
    const std::string& UpdateHost() const { return updateHost_; }
    void SetUpdateHost(std::string value) { updateHost_ = std::move(value); }

private:
    // Visits every value in file order; one list serves reading and writing.
    template <class Io>
    void Exchange(Io& io);

    CIniFile ini_;

    // Every value below is set by ResetToDefaults.
    int jobDirectoryMethod_{};
    std::string defaultJobDirectory_;
    std::string lastJobDirectory_;
    bool checkJobConsistencyOnLoad_{};
    int driveTypesToShow_{};
    std::string drivesToIgnore_;
    bool showHiddenDir_{};
    bool showSystemDir_{};
    bool showReparsePoints_{};
    bool partSelDirItalic_{};
    bool partSelDirColored_{};
    Color partSelDirColor_{};
    int language_{};

    bool saveWindowPos_{};
    WindowRect mainWindow_;
    WindowRect backupDlg_;
    WindowRect cleanupConfirmationDlg_;

    int maxRecentJobs_{};
    CRecentJobList recentJobs_;
    bool showFullPath_{};
    bool useRelativePaths_{};

    bool autoCheck_{};
    int autoCheckInterval_{};
    CDateTime lastAutoCheck_;
    std::string updateHost_;
};

}  // namespace vm
