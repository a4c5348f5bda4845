/*
 * Tests CSettings reading and writing its ini file, and the helpers it uses for recent jobs and
 * ignored drives. Load takes the path and the screen size, because window defaults are derived
 * from the screen and stored windows are fitted onto it. A missing or empty file leaves the
 * defaults. Save rewrites the file, keeping comments, unknown keys and section order, and adds the
 * keys it needs. CRecentJobList and IsDriveIgnored are checked directly with both path styles, so
 * the Windows rules run on any platform.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/drives_to_ignore.h"
#include "settings/recent_job_list.h"
#include "settings/window_rect.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

class SettingsFile : public ::testing::Test {
protected:
    // Loads a settings file with the given text on a 1280 x 800 screen.
    CSettings LoadText(const std::string& text) const {
        CSettings settings;
        // Write returns the path of the file it wrote, which Load then reads.
        EXPECT_TRUE(settings.Load(temp_.Write("Vaultmoor.ini", text), kScreen));
        return settings;
    }

    static constexpr ScreenSize kScreen{1280, 800};
    TempDir temp_{"vm-settings-"};
};

CDateTime MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    CDateTime value;
    value.SetDate(year, month, day);
    value.SetTime(hour, minute, second);
    return value;
}

// Formats a rectangle as one text, so a failed comparison prints all four values at once.
std::string Rect(const WindowRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height);
}

// The values held before any file is read, or after loading an empty or missing one. Window
// rectangles are left out because they depend on the screen.
void ExpectDefaultValues(const CSettings& s) {
    EXPECT_EQ(s.JobDirectoryMethod(), 0);
    EXPECT_EQ(s.DefaultJobDirectory(), "");
    EXPECT_EQ(s.LastJobDirectory(), "");
    EXPECT_TRUE(s.CheckJobConsistencyOnLoad());
    EXPECT_EQ(s.DriveTypesToShow(), 47);
    EXPECT_EQ(s.DrivesToIgnore(), "");
    EXPECT_TRUE(s.ShowHiddenDir());
    EXPECT_TRUE(s.ShowSystemDir());
    EXPECT_FALSE(s.ShowReparsePoints());
    EXPECT_TRUE(s.PartSelDirItalic());
    EXPECT_FALSE(s.PartSelDirColored());
    EXPECT_EQ(s.PartSelDirColor(), 0x606060u);
    EXPECT_EQ(s.Language(), 0);
    EXPECT_TRUE(s.SaveWindowPos());
    EXPECT_EQ(s.MaxRecentJobs(), 4);
    EXPECT_EQ(s.RecentJobs().Size(), 0u);
    EXPECT_FALSE(s.ShowFullPath());
    EXPECT_FALSE(s.UseRelativePaths());
    EXPECT_FALSE(s.AutoCheck());
    EXPECT_EQ(s.AutoCheckInterval(), 14);
    EXPECT_EQ(s.LastAutoCheck(), MakeDate(1970, 1, 1));
    EXPECT_EQ(s.UpdateHost(), "www.vaultmoor.org");
}

TEST_F(SettingsFile, EmptyOrMissingFileGivesTheDefaults) {
    struct Case {
        ScreenSize screen;
        WindowRect main, backup, cleanup;
    } cases[] = {
        {{1920, 1080}, {560, 220, 800, 600}, {735, 408, 450, 223}, {670, 320, 580, 400}},
        {{1280, 800}, {240, 80, 800, 600}, {415, 268, 450, 223}, {350, 180, 580, 400}},
        // Below 600 pixels the main window is 40 pixels less than the screen.
        {{640, 480}, {0, 0, 640, 440}, {95, 108, 450, 223}, {30, 20, 580, 400}},
    };
    const std::string empty = temp_.Write("Vaultmoor.ini", "");
    // Default windows are centred in the screen width and in the screen height less 40. On 1280 x
    // 800 the main window sits at (1280-800)/2 = 240 across and (800-40-600)/2 = 80 down. The 450
    // x 223 run window sits at (800-40-223)/2 = 268 down, the half dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.cx) + "x" + std::to_string(c.screen.cy));
        // A language and a recent job are set first, so the checks show that Load clears earlier
        // values. Its result tells only whether the file existed, while Path() is recorded either
        // way.
        for (const bool exists : {true, false}) {
            const std::string path = exists ? empty : temp_.PathOf("missing.ini");
            CSettings s;
            s.SetLanguage(1031);
            s.RecentJobs().Append("/stale.vmj");
            EXPECT_EQ(s.Load(path, c.screen), exists);
            EXPECT_EQ(s.Path(), path);
            ExpectDefaultValues(s);
            EXPECT_EQ(Rect(s.MainWindow()), Rect(c.main));
            EXPECT_EQ(Rect(s.BackupDlg()), Rect(c.backup));
            EXPECT_EQ(Rect(s.CleanupConfirmationDlg()), Rect(c.cleanup));
        }
    }
    // Constructing with a screen gives the same defaults without reading a file.
    ExpectDefaultValues(CSettings(kScreen));
}

TEST_F(SettingsFile, StoredWindowsAreFittedOntoTheScreen) {
    struct Case {
        const char* keys;
        ScreenSize screen;
        WindowRect main, backup;
    } cases[] = {
        {"MainWindowX=-50\nMainWindowY=400\nMainWindowWidth=1000\nMainWindowHeight=900\n",
         {1280, 800},
         {0, 0, 1000, 800},
         {415, 268, 450, 223}},
        {"MainWindowX=1000\nMainWindowY=700\nMainWindowWidth=400\nMainWindowHeight=300\n"
         "BackupDlgX=-5\nBackupDlgY=700\nBackupDlgWidth=2000\n",
         {1280, 800},
         {880, 500, 400, 300},
         {0, 577, 1280, 223}},
        // The run window keeps its height even on a screen lower than it.
        {"BackupDlgX=10\nBackupDlgY=50\nBackupDlgWidth=300\n",
         {640, 200},
         {0, 0, 640, 160},
         {10, 0, 300, 223}},
        // Values near the integer limits must not overflow.
        {"MainWindowX=2147483647\nMainWindowY=2147483000\nMainWindowWidth=2147483647\n",
         {1280, 800},
         {0, 200, 1280, 600},
         {415, 268, 450, 223}},
        // A window without area gets its default size.
        {"MainWindowX=5\nMainWindowY=6\nMainWindowWidth=0\nMainWindowHeight=-300\n",
         {1280, 800},
         {5, 6, 800, 600},
         {415, 268, 450, 223}},
    };
    // Stored windows are fitted to the full screen, not the height less 40. X -50 becomes 0, and a
    // height of 900 becomes 800, which pulls Y 400 back to 0. A 400 x 300 window at 1000,700 is
    // moved to 1280-400 = 880 and 800-300 = 500. A 2000-wide run window shrinks to 1280 and sits
    // at 800-223 = 577.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        CSettings s;
        ASSERT_TRUE(s.Load(temp_.Write("Vaultmoor.ini", std::string("[WindowSettings]\n") + c.keys),
                           c.screen));
        EXPECT_EQ(Rect(s.MainWindow()), Rect(c.main));
        EXPECT_EQ(Rect(s.BackupDlg()), Rect(c.backup));
    }
}

TEST_F(SettingsFile, RecentJobsStopAtAGapAndHonourTheLimit) {
    struct Case {
        const char* section;
        int max;
        std::vector<std::string> jobs;
    } cases[] = {
        {"RecentJob_0=/a.vmj\nRecentJob_1=/b.vmj\nRecentJob_3=/d.vmj\n", 4, {"/a.vmj", "/b.vmj"}},
        {"RecentJob_0=/a.vmj\nRecentJob_1=\nRecentJob_2=/c.vmj\n", 4, {"/a.vmj", "/c.vmj"}},
        {"MaxRecentJobs=2\nRecentJob_0=a.vmj\nRecentJob_1=b.vmj\nRecentJob_2=c.vmj\n",
         2,
         {"a.vmj", "b.vmj"}},
        {"MaxRecentJobs=0\nRecentJob_0=/a.vmj\n", 0, {}},
        {"MaxRecentJobs=-3\nRecentJob_0=/a.vmj\n", 0, {}},
        {"MaxRecentJobs=25\nRecentJob_0=0\nRecentJob_1=1\nRecentJob_2=2\nRecentJob_3=3\n"
         "RecentJob_4=4\nRecentJob_5=5\nRecentJob_6=6\nRecentJob_7=7\nRecentJob_8=8\n"
         "RecentJob_9=9\nRecentJob_10=10\n",
         10,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    // A missing key ends the list, so RecentJob_3 after a missing _2 is never read; an empty value
    // is skipped and reading goes on. MaxRecentJobs below 0 reads as 0, above 10 as 10, and only
    // that many entries are read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const CSettings s = LoadText(std::string("[RecentJobs]\n") + c.section);
        EXPECT_EQ(s.MaxRecentJobs(), c.max);
        EXPECT_EQ(s.RecentJobs().Entries(), c.jobs);
    }
}

TEST_F(SettingsFile, SaveWritesAtMostMaxRecentJobsAndNoStaleEntries) {
    const std::string path = temp_.Write(
        "Vaultmoor.ini",
        "[RecentJobs]\r\nMaxRecentJobs=4\r\nRecentJob_0=/a.vmj\r\nRecentJob_1=/b.vmj\r\n"
        "RecentJob_2=/c.vmj\r\nRecentJob_3=/d.vmj\r\n");
    CSettings s;
    ASSERT_TRUE(s.Load(path, kScreen));
    // Removing the first entry twice leaves c and d at indices 0 and 1. Save renumbers them and
    // deletes the keys at 2 and 3 left in the old file.
    s.RecentJobs().RemoveAt(0);
    s.RecentJobs().RemoveAt(0);
    ASSERT_TRUE(s.Save());
    std::string text = TempDir::Read(path);
    EXPECT_NE(text.find("RecentJob_1=/d.vmj\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("RecentJob_2"), std::string::npos) << text;
    EXPECT_EQ(text.find("RecentJob_3"), std::string::npos) << text;

    // With a limit of 0 every RecentJob_ key is removed, while the limit itself is still written.
    s.SetMaxRecentJobs(0);
    ASSERT_TRUE(s.Save());
    text = TempDir::Read(path);
    EXPECT_NE(text.find("MaxRecentJobs=0\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("RecentJob_"), std::string::npos) << text;
}

// Save keeps the text it does not manage: the leading comment, the comment and unknown key in
// [Settings], the comment in [RecentJobs] and a foreign section, in their order. Changed values
// are replaced where they stand, and missing keys and sections are added.
TEST_F(SettingsFile, HandEditedFileKeepsItsCommentsAndOrder) {
    const std::string path = temp_.Write("Vaultmoor.ini",
                                         "; my settings\r\n"
                                         "[Settings]\r\n"
                                         "; keep tree tidy\r\n"
                                         "ShowHiddenDir=0\r\n"
                                         "MyOwnKey=whatever\r\n"
                                         "\r\n"
                                         "[RecentJobs]\r\n"
                                         "; jobs I use\r\n"
                                         "RecentJob_0=/jobs/a.vmj\r\n"
                                         "\r\n"
                                         "[Unrelated]\r\n"
                                         "Foo=Bar\r\n");
    CSettings s;
    ASSERT_TRUE(s.Load(path, kScreen));
    EXPECT_FALSE(s.ShowHiddenDir());
    s.SetShowHiddenDir(true);
    s.SetLastJobDirectory("/home/me/jobs/");
    ASSERT_TRUE(s.Save());

    const std::string text = TempDir::Read(path);
    // The saved text must start with a fixed byte prefix, followed directly by the original first
    // comment and section header.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF; my settings\r\n[Settings]\r\n", 0), 0u) << text;
    const char* inOrder[] = {"; keep tree tidy\r\n",      "ShowHiddenDir=1\r\n",
                             "MyOwnKey=whatever\r\n",     "[RecentJobs]\r\n",
                             "; jobs I use\r\n",          "RecentJob_0=/jobs/a.vmj\r\n",
                             "[Unrelated]\r\nFoo=Bar\r\n"};
    // Each piece is searched from where the previous one was found, so any reordering fails.
    size_t at = 0;
    for (const char* piece : inOrder) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in\n" << text;
        at = found;
    }
    EXPECT_NE(text.find("LastJobDirectory=/home/me/jobs/\r\n"), std::string::npos);
    EXPECT_NE(text.find("[UpdateCheck]\r\n"), std::string::npos);
}

TEST_F(SettingsFile, SavedValuesLoadBack) {
    CSettings out;
    out.SetJobDirectoryMethod(1);
    out.SetDefaultJobDirectory("/srv/jobs with space/");
    // Backslashes and a tab must survive the round trip unchanged.
    out.SetLastJobDirectory("C:\\Jobs\\\ttab");
    out.SetCheckJobConsistencyOnLoad(false);
    out.SetDriveTypesToShow(CSettings::kFixed | CSettings::kOptical);
    out.SetDrivesToIgnore("/media/usb;/mnt/old");
    out.SetShowHiddenDir(false);
    out.SetShowSystemDir(false);
    out.SetShowReparsePoints(true);
    out.SetPartSelDirItalic(false);
    out.SetPartSelDirColored(true);
    out.SetPartSelDirColor(0x0A141E);
    out.SetLanguage(1031);
    out.SetSaveWindowPos(false);
    out.SetMainWindow({10, 20, 900, 700});
    out.SetBackupDlg({30, 40, 500, 999});
    out.SetCleanupConfirmationDlg({50, 60, 600, 450});
    out.SetMaxRecentJobs(3);
    out.RecentJobs().Append("/x/a.vmj");
    out.RecentJobs().Append("jobs/b.vmj");
    out.SetShowFullPath(true);
    out.SetUseRelativePaths(true);
    out.SetAutoCheck(true);
    out.SetAutoCheckInterval(0);
    out.SetLastAutoCheck(MakeDate(2024, 3, 7));
    out.SetUpdateHost("127.0.0.1:8080");
    const std::string path = temp_.PathOf("saved.ini");
    ASSERT_TRUE(out.Save(path));
    EXPECT_EQ(out.Path(), path);
    // The run window's height is not written; it loads back as 223, so the 999 set here is not
    // kept.
    EXPECT_EQ(TempDir::Read(path).find("BackupDlgHeight"), std::string::npos);

    CSettings in;
    ASSERT_TRUE(in.Load(path, kScreen));
    EXPECT_EQ(in.JobDirectoryMethod(), 1);
    EXPECT_EQ(in.DefaultJobDirectory(), "/srv/jobs with space/");
    EXPECT_EQ(in.LastJobDirectory(), "C:\\Jobs\\\ttab");
    EXPECT_FALSE(in.CheckJobConsistencyOnLoad());
    // kFixed | kOptical loads back as 0x14.
    EXPECT_EQ(in.DriveTypesToShow(), 0x14);
    EXPECT_EQ(in.DrivesToIgnore(), "/media/usb;/mnt/old");
    EXPECT_FALSE(in.ShowHiddenDir());
    EXPECT_FALSE(in.ShowSystemDir());
    EXPECT_TRUE(in.ShowReparsePoints());
    EXPECT_FALSE(in.PartSelDirItalic());
    EXPECT_TRUE(in.PartSelDirColored());
    EXPECT_EQ(in.PartSelDirColor(), 0x0A141Eu);
    EXPECT_EQ(in.Language(), 1031);
    EXPECT_FALSE(in.SaveWindowPos());
    EXPECT_EQ(Rect(in.MainWindow()), Rect({10, 20, 900, 700}));
    EXPECT_EQ(Rect(in.BackupDlg()), Rect({30, 40, 500, 223}));
    EXPECT_EQ(Rect(in.CleanupConfirmationDlg()), Rect({50, 60, 600, 450}));
    EXPECT_EQ(in.MaxRecentJobs(), 3);
    EXPECT_EQ(in.RecentJobs().Entries(), (std::vector<std::string>{"/x/a.vmj", "jobs/b.vmj"}));
    EXPECT_TRUE(in.ShowFullPath());
    EXPECT_TRUE(in.UseRelativePaths());
    EXPECT_TRUE(in.AutoCheck());
    EXPECT_EQ(in.AutoCheckInterval(), 0);
    EXPECT_EQ(in.LastAutoCheck(), MakeDate(2024, 3, 7));
    EXPECT_EQ(in.UpdateHost(), "127.0.0.1:8080");
    // The ignore list matches a mount point given with a trailing separator.
    EXPECT_TRUE(in.IgnoresDrive("/mnt/old/"));
}

TEST_F(SettingsFile, MalformedValuesReadAsDefaultsOrPrefixes) {
    const CSettings s = LoadText(
        "[Settings]\nPartSelDirColor=10,20\nDriveTypesToShow=12abc\nLanguage=x\n"
        "CheckJobConsistencyOnLoad=no\nShowHiddenDir=\n[UpdateCheck]\nAutoCheckInterval=\n");
    // PartSelDirColor 10,20 falls back to the default, while DriveTypesToShow 12abc keeps its
    // leading 12. A non-number, the word no or an empty value leaves the default.
    EXPECT_EQ(s.PartSelDirColor(), 0x606060u);
    EXPECT_EQ(s.DriveTypesToShow(), 12);
    EXPECT_EQ(s.Language(), 0);
    EXPECT_TRUE(s.CheckJobConsistencyOnLoad());
    EXPECT_TRUE(s.ShowHiddenDir());
    EXPECT_EQ(s.AutoCheckInterval(), 14);
}

TEST_F(SettingsFile, UnwritableFileFailsAndKeepsTheValues) {
    CSettings s;
    s.SetLanguage(1036);
    // The directory does not exist, so Save fails; the values held in memory are not touched.
    EXPECT_FALSE(s.Save(temp_.PathOf("no-such-dir/Vaultmoor.ini")));
    EXPECT_EQ(s.Language(), 1036);
}

TEST(RecentJobList, AddFollowsTheRecentJobRules) {
    struct Case {
        std::vector<std::string> before;
        const char* path;
        bool relative;
        int max;
        PathStyle style;
        bool changed;
        std::vector<std::string> after;
    } cases[] = {
        {{"/a.vmj"}, "/b.vmj", false, 4, PathStyle::Posix(), true, {"/a.vmj", "/b.vmj"}},
        // Opening a listed job again neither moves nor duplicates it.
        {{"/a.vmj", "/b.vmj"}, "/a.vmj", false, 4, PathStyle::Posix(), false, {"/a.vmj", "/b.vmj"}},
        {{"/a.vmj"}, "/A.vmj", false, 4, PathStyle::Posix(), true, {"/a.vmj", "/A.vmj"}},
        {{"C:\\A.vmj"}, "c:\\a.VMJ", false, 4, PathStyle::Windows(), false, {"C:\\A.vmj"}},
        // The oldest entries go once the list is longer than the limit.
        {{"/1", "/2", "/3"}, "/4", false, 3, PathStyle::Posix(), true, {"/2", "/3", "/4"}},
        {{"/1", "/2", "/3"}, "/4", false, 0, PathStyle::Posix(), true, {}},
        {{}, "/opt/vm/jobs/a.vmj", true, 4, PathStyle::Posix(), true, {"jobs/a.vmj"}},
        {{"jobs/a.vmj"}, "/opt/vm/jobs/a.vmj", true, 4, PathStyle::Posix(), false, {"jobs/a.vmj"}},
        {{}, "/opt/vm/jobs/a.vmj", false, 4, PathStyle::Posix(), true, {"/opt/vm/jobs/a.vmj"}},
        {{}, "/opt/VM/a.vmj", true, 4, PathStyle::Posix(), true, {"/opt/VM/a.vmj"}},
        {{}, "/opt/vmx/a.vmj", true, 4, PathStyle::Posix(), true, {"/opt/vmx/a.vmj"}},
        {{}, "C:\\PROGRAM\\Jobs\\a.vmj", true, 4, PathStyle::Windows(), true, {"Jobs\\a.vmj"}},
    };
    // Add returns whether the list changed. Matching is case-sensitive for POSIX and not for
    // Windows. With relative on, a path inside the program directory is stored and compared in
    // relative form, but only if the prefix matches by the style's case rule and ends at a
    // separator. So /opt/VM and /opt/vmx stay absolute. A limit of 0 empties the list and still
    // counts as a change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // driveLetters marks the Windows style; each style gets a program directory written in its
        // own form.
        const std::string programDirectory = c.style.driveLetters ? "C:\\Program\\" : "/opt/vm/";
        CRecentJobList list;
        for (const auto& e : c.before)
            list.Append(e);
        EXPECT_EQ(list.Add(c.path, programDirectory, c.relative, c.max, c.style), c.changed);
        EXPECT_EQ(list.Entries(), c.after);
    }
}

TEST(RecentJobList, RelativeEntriesResolveInTheProgramDirectory) {
    struct Case {
        const char* entry;
        PathStyle style;
        const char* resolved;
    } cases[] = {
        {"jobs/a.vmj", PathStyle::Posix(), "/opt/vm/jobs/a.vmj"},
        {"/srv/a.vmj", PathStyle::Posix(), "/srv/a.vmj"},
        {"Jobs\\a.vmj", PathStyle::Windows(), "/opt/vm/Jobs\\a.vmj"},
        {"D:\\a.vmj", PathStyle::Windows(), "D:\\a.vmj"},
        {"\\\\server\\share\\a.vmj", PathStyle::Windows(), "\\\\server\\share\\a.vmj"},
    };
    for (const auto& c : cases) {
        // Relative entries are joined to the program directory as text, even when the separators
        // differ. Absolute, drive-letter and UNC entries come back unchanged.
        EXPECT_EQ(CRecentJobList::Resolve(c.entry, "/opt/vm/", c.style), c.resolved);
    }
}

TEST(RecentJobList, TrimDropsTheOldest) {
    CRecentJobList list;
    for (const char* e : {"/1", "/2", "/3", "/4"})
        list.Append(e);
    // TrimTo reports whether it dropped anything: four entries fit a limit of 4.
    EXPECT_FALSE(list.TrimTo(4));
    EXPECT_TRUE(list.TrimTo(3));
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/2", "/3", "/4"}));
    list.RemoveAt(7);  // out of range: ignored
    EXPECT_EQ(list.Size(), 3u);
}

TEST(DrivesToIgnore, MountPointsOrDriveLetters) {
    struct Case {
        const char* setting;
        const char* drive;
        PathStyle style;
        bool ignored;
    } cases[] = {
        {"/media/usb;/mnt/old", "/media/usb", PathStyle::Posix(), true},
        {"/media/usb;/mnt/old", "/mnt/old/", PathStyle::Posix(), true},
        {"/media/usb/", "/media/usb", PathStyle::Posix(), true},
        {"/media/usb", "/media/usb2", PathStyle::Posix(), false},
        {"/media/usb", "/media", PathStyle::Posix(), false},
        {"/media/USB", "/media/usb", PathStyle::Posix(), false},
        {";;/", "/", PathStyle::Posix(), true},
        {"/media/usb;", "/", PathStyle::Posix(), false},
        {"", "/", PathStyle::Posix(), false},
        {"DE", "E:\\", PathStyle::Windows(), true},
        {"D, E", "E:\\", PathStyle::Windows(), true},
        {"DE", "F:\\", PathStyle::Windows(), false},
        {"de", "E:\\", PathStyle::Windows(), false},
    };
    // POSIX settings are mount points separated by semicolons, compared exactly with case,
    // ignoring a trailing separator on either side. Empty entries match nothing, so only an
    // explicit / ignores the root. Windows settings are upper-case drive letters; other characters
    // may stand between them.
    for (const auto& c : cases) {
        EXPECT_EQ(IsDriveIgnored(c.setting, c.drive, c.style), c.ignored)
            << c.setting << " / " << c.drive;
    }
}

}  // namespace
}  // namespace vm
