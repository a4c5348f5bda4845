/*
 * Loads and saves the program's settings as sections of an INI document. The Exchange template
 * lists every key once and runs with a Reader on Load and a Writer on Save, so both directions use
 * the same sections, keys and order. Load first resets every field, so the fallback values the
 * Reader passes in are the defaults. While reading, window rectangles are fitted to the screen and
 * the recent-job count is capped. Save writes into the document kept from the last Load and then
 * writes that document to the path.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cstddef>

#include "base/string_table.h"
#include "platform/drives_to_ignore.h"

namespace vm {

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kWindowSettings = "WindowSettings";
constexpr const char* kRecentJobs = "RecentJobs";
constexpr const char* kUpdateCheck = "UpdateCheck";

constexpr Color kDefaultPartSelDirColor = 0x606060;  // 96,96,96

std::string RecentJobKey(size_t index) {
    // Keys are numbered from 0 in list order, oldest first: RecentJob_0, RecentJob_1, and so on.
    return "RecentJob_" + std::to_string(index);
}

int CappedMaxRecentJobs(int value) {
    // The count is kept within what the menu can show: 15 becomes 10 and -3 becomes 0.
    return std::clamp(value, 0, CRecentJobList::kMaxEntries);
}

// A window of the given size centred on the screen, 20 pixels above centre.
WindowRect Centered(ScreenSize screen, int width, int height) {
    // On a 1024x768 screen, an 800x600 window goes to left 112 and top (768 - 600) / 2 - 20 = 64.
    return {(screen.cx - width) / 2, (screen.cy - height) / 2 - 20, width, height};
}

WindowRect DefaultMainWindow(ScreenSize screen) {
    const int width = std::min(screen.cx, 800);
    // Screens under 600 pixels high get a window 40 pixels shorter than the screen: 640x480 gives
    // 640x440 at 0,0.
    const int height = screen.cy >= 600 ? 600 : screen.cy - 40;
    return Centered(screen, width, height);
}

CDateTime DefaultLastAutoCheck() {
    CDateTime value;
    value.SetDate(1970, 1, 1);
    value.SetTime(0, 0, 0);
    return value;
}

// Reads each value from the document; the value passed in is its default.
class Reader {
public:
    Reader(const CIniFile& ini, ScreenSize screen) : ini_(ini), screen_(screen) {}

    void Int(const char* section, const char* key, int& value) {
        value = ini_.GetInt(section, key, value);
    }
    void Bool(const char* section, const char* key, bool& value) {
        value = ini_.GetBool(section, key, value);
    }
    void String(const char* section, const char* key, std::string& value) {
        value = ini_.GetString(section, key, value);
    }
    // A value that is not three numbers reads as 96,96,96, the default.
    void Colour(const char* section, const char* key, Color& value) {
        value = ini_.GetColor(section, key);
    }
    void DateTime(const char* section, const char* key, CDateTime& value) {
        value = ini_.GetDateTime(section, key, value);
    }

    // Reads a stored rectangle and fits it onto the screen. Without a stored
    // height the window's fixed height takes part in the fitting unchanged.
    void Window(const std::string& prefix, WindowRect& rect, bool storesHeight) {
        WindowRect read;
        read.left = ini_.GetInt(kWindowSettings, prefix + "X", rect.left);
        read.top = ini_.GetInt(kWindowSettings, prefix + "Y", rect.top);
        read.width = ini_.GetInt(kWindowSettings, prefix + "Width", rect.width);
        read.height = storesHeight ? ini_.GetInt(kWindowSettings, prefix + "Height", rect.height)
                                   : rect.height;
        // A window without area could never be seen again: use the default size.
        if (read.width <= 0)
            read.width = rect.width;
        if (read.height <= 0)
            read.height = rect.height;
        // The default height is saved before rect is overwritten by the fitted rectangle. For a
        // window that stores no height it is put back, which undoes whatever the fitting did to
        // the height.
        const int fixedHeight = rect.height;
        rect = FitOnScreen(read, screen_);
        if (!storesHeight)
            rect.height = fixedHeight;
    }

    // The entries stop at the first missing number; empty ones are skipped.
    void RecentJobs(int& maxRecentJobs, CRecentJobList& list) {
        // The count is read and capped first because it bounds the loop below.
        maxRecentJobs =
            CappedMaxRecentJobs(ini_.GetInt(kRecentJobs, "MaxRecentJobs", maxRecentJobs));
        list.Clear();
        // At most maxRecentJobs keys are read: with keys 0, 1 and 3 present, only 0 and 1 load. An
        // empty entry is skipped but the loop goes on, so later entries move up one place.
        for (size_t i = 0; i < static_cast<size_t>(maxRecentJobs); ++i) {
            const std::string key = RecentJobKey(i);
            if (!ini_.HasKey(kRecentJobs, key))
                break;
            std::string entry = ini_.GetString(kRecentJobs, key);
            if (!entry.empty())
                list.Append(std::move(entry));
        }
    }

private:
    const CIniFile& ini_;
    ScreenSize screen_;
};

class Writer {
public:
    explicit Writer(CIniFile& ini) : ini_(ini) {}

    void Int(const char* section, const char* key, int value) { ini_.SetInt(section, key, value); }
    void Bool(const char* section, const char* key, bool value) {
        ini_.SetBool(section, key, value);
    }
    void String(const char* section, const char* key, const std::string& value) {
        ini_.SetString(section, key, value);
    }
    void Colour(const char* section, const char* key, Color value) {
        ini_.SetColor(section, key, value);
    }
    void DateTime(const char* section, const char* key, const CDateTime& value) {
        ini_.SetDateTime(section, key, value);
    }

    void Window(const std::string& prefix, const WindowRect& rect, bool storesHeight) {
        ini_.SetInt(kWindowSettings, prefix + "X", rect.left);
        ini_.SetInt(kWindowSettings, prefix + "Y", rect.top);
        ini_.SetInt(kWindowSettings, prefix + "Width", rect.width);
        if (storesHeight)
            ini_.SetInt(kWindowSettings, prefix + "Height", rect.height);
    }

    // The section is rebuilt so that entries beyond the list leave the file.
    void RecentJobs(int maxRecentJobs, const CRecentJobList& list) {
        // Deleting the section first removes the keys of a longer earlier list. Only the first
        // min(size, max) entries are written, oldest first.
        ini_.DeleteSection(kRecentJobs);
        ini_.SetInt(kRecentJobs, "MaxRecentJobs", maxRecentJobs);
        const size_t count = std::min(list.Size(), static_cast<size_t>(std::max(maxRecentJobs, 0)));
        for (size_t i = 0; i < count; ++i)
            ini_.SetString(kRecentJobs, RecentJobKey(i), list[i]);
    }

private:
    CIniFile& ini_;
};

}  // namespace

template <class Io>
void CSettings::Exchange(Io& io) {
    io.Int(kSettings, "JobDirectoryMethod", jobDirectoryMethod_);
    io.String(kSettings, "DefaultJobDirectory", defaultJobDirectory_);
    io.String(kSettings, "LastJobDirectory", lastJobDirectory_);
    io.Bool(kSettings, "CheckJobConsistencyOnLoad", checkJobConsistencyOnLoad_);
    io.Int(kSettings, "DriveTypesToShow", driveTypesToShow_);
    io.String(kSettings, "DrivesToIgnore", drivesToIgnore_);
    io.Bool(kSettings, "ShowHiddenDir", showHiddenDir_);
    io.Bool(kSettings, "ShowSystemDir", showSystemDir_);
    io.Bool(kSettings, "ShowReparsePoints", showReparsePoints_);
    io.Bool(kSettings, "PartSelDirItalic", partSelDirItalic_);
    io.Bool(kSettings, "PartSelDirColored", partSelDirColored_);
    io.Colour(kSettings, "PartSelDirColor", partSelDirColor_);
    io.Int(kSettings, "Language", language_);

    io.Bool(kWindowSettings, "SaveWindowPos", saveWindowPos_);
    io.Window("MainWindow", mainWindow_, true);
    // Only the backup dialog stores no height, because its height is fixed to kBackupDlgHeight.
    io.Window("BackupDlg", backupDlg_, false);
    io.Window("CleanupConfirmationDlg", cleanupConfirmationDlg_, true);

    // MaxRecentJobs is exchanged inside RecentJobs so that, on reading, it is capped before it
    // bounds the entries.
    io.RecentJobs(maxRecentJobs_, recentJobs_);
    io.Bool(kRecentJobs, "ShowFullPath", showFullPath_);
    io.Bool(kRecentJobs, "UseRelativePaths", useRelativePaths_);

    io.Bool(kUpdateCheck, "AutoCheck", autoCheck_);
    io.Int(kUpdateCheck, "AutoCheckInterval", autoCheckInterval_);
    io.DateTime(kUpdateCheck, "LastAutoCheck", lastAutoCheck_);
    io.String(kUpdateCheck, "UpdateHost", updateHost_);
}

CSettings::CSettings(ScreenSize screen) {
    // Every field gets a value here, so a settings object is usable before any Load.
    ResetToDefaults(screen);
}

void CSettings::ResetToDefaults(ScreenSize screen) {
    jobDirectoryMethod_ = 0;
    defaultJobDirectory_.clear();
    lastJobDirectory_.clear();
    checkJobConsistencyOnLoad_ = true;
    driveTypesToShow_ = kFloppy | kRemovable | kFixed | kNetwork | kRamDisk;
    drivesToIgnore_.clear();
    showHiddenDir_ = true;
    showSystemDir_ = true;
    showReparsePoints_ = false;
    partSelDirItalic_ = true;
    partSelDirColored_ = false;
    partSelDirColor_ = kDefaultPartSelDirColor;
    language_ = 0;

    saveWindowPos_ = true;
    mainWindow_ = DefaultMainWindow(screen);
    backupDlg_ = Centered(screen, 450, kBackupDlgHeight);
    cleanupConfirmationDlg_ = Centered(screen, 580, 400);

    maxRecentJobs_ = 4;
    recentJobs_.Clear();
    showFullPath_ = false;
    useRelativePaths_ = false;

    autoCheck_ = false;
    autoCheckInterval_ = 14;
    lastAutoCheck_ = DefaultLastAutoCheck();
    // The default update host is loaded from the text table rather than fixed in code.
    updateHost_ = std::string(LoadText(TextId::kHomepageHost));
}

bool CSettings::Load(const std::string& path, ScreenSize screen) {
    // Resetting first makes the defaults the Reader's fallbacks, so missing keys, or a file that
    // failed to load, leave default values. The return value only reports whether the file was
    // read.
    ResetToDefaults(screen);
    const bool read = ini_.Load(path);
    Reader reader(ini_, screen);
    Exchange(reader);
    return read;
}

bool CSettings::Save(const std::string& path) {
    // The Writer writes into the document kept from the last Load rather than a new one, and then
    // that document is saved.
    Writer writer(ini_);
    Exchange(writer);
    return ini_.Save(path);
}

bool CSettings::IgnoresDrive(std::string_view drive) const {
    return IsDriveIgnored(drivesToIgnore_, drive);
}

void CSettings::SetBackupDlg(const WindowRect& rect) {
    backupDlg_ = rect;
    // The height is forced back to the fixed value whatever the caller passed, matching the Window
    // exchange, which never stores it.
    backupDlg_.height = kBackupDlgHeight;
}

void CSettings::SetMaxRecentJobs(int value) {
    // The maximum is capped the same way as on load.
    maxRecentJobs_ = CappedMaxRecentJobs(value);
}

bool CSettings::AddRecentJob(std::string_view path, std::string_view programDirectory) {
    // Uses the current relative-path setting and maximum; a true result means the list changed.
    return recentJobs_.Add(path, programDirectory, useRelativePaths_, maxRecentJobs_);
}

}  // namespace vm
