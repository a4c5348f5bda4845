// The folder tree's selection rules without a tree: ticks turned into the
// include and exclude lists, the look of a directory, which directories and
// drives show, and the text of a drive item.

#include "presentation/main_window/folder_selection.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "presentation/main_window/folder_tree_options.h"
#include "presentation/main_window/subdirectory_lister.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

using Paths = std::vector<std::string>;

// Copies the sorted list in its own order, so each expected vector must be written in that order.
Paths ToVector(const CSortedStringArray& list) {
    return Paths(list.begin(), list.end());
}

struct Tick {
    const char* path;
    bool checked;
};

// The starting lists, the ticks applied in sequence, and the lists expected afterwards.
struct ToggleCase {
    const char* name;
    Paths includesBefore;
    Paths excludesBefore;
    std::vector<Tick> ticks;
    Paths includes;
    Paths excludes;
};

// Toggle keeps the lists minimal. A tick under an include adds nothing, and unticking an
// unselected directory adds nothing. Unticking an include removes every entry below it. Ticking
// the root replaces all includes below it. Re-ticking an exclude under an include just drops the
// exclude. Matching is by whole path components, so /data/ does not cover /database/.
TEST(FolderSelection, TicksGiveMinimalLists) {
    const ToggleCase cases[] = {
        {"tick then untick below",
         {},
         {},
         {{"/data/", true}, {"/data/temp/", false}},
         {"/data/"},
         {"/data/temp/"}},
        {"tick the unticked again restores the inherited state",
         {},
         {},
         {{"/data/", true}, {"/data/temp/", false}, {"/data/temp/", true}},
         {"/data/"},
         {}},
        {"untick the parent removes everything below",
         {},
         {},
         {{"/data/", true}, {"/data/temp/", false}, {"/data/", false}},
         {},
         {}},
        {"tick the root after two directories",
         {},
         {},
         {{"/data/", true}, {"/work/", true}, {"/", true}},
         {"/"},
         {}},
        {"tick below a tick adds nothing", {"/data/"}, {}, {{"/data/a/b/", true}}, {"/data/"}, {}},
        {"untick an unselected directory adds nothing", {}, {}, {{"/data/", false}}, {}, {}},
        {"tick below an exclude includes it again",
         {"/"},
         {"/data/"},
         {{"/data/keep/", true}},
         {"/", "/data/keep/"},
         {"/data/"}},
        {"untick the root after entries elsewhere",
         {"/", "/data/keep/"},
         {"/data/", "/tmp/"},
         {{"/", false}},
         {},
         {}},
        {"a sibling with a common name start survives",
         {"/data/", "/database/"},
         {},
         {{"/data/", false}},
         {"/database/"},
         {}},
        {"an include and an exclude of the same directory both go",
         {"/", "/data/"},
         {"/data/"},
         {{"/data/", true}},
         {"/"},
         {}},
    };
    for (const ToggleCase& c : cases) {
        // Each case starts from fresh POSIX lists, so no state leaks between cases.
        CDirectoryList lists(PathStyle::Posix());
        for (const std::string& include : c.includesBefore)
            lists.AddInclude(include, true);
        for (const std::string& exclude : c.excludesBefore)
            lists.AddExclude(exclude, true);
        for (const Tick& tick : c.ticks)
            CFolderSelection::Toggle(lists, tick.path, tick.checked);
        EXPECT_EQ(ToVector(lists.Includes()), c.includes) << c.name;
        EXPECT_EQ(ToVector(lists.Excludes()), c.excludes) << c.name;
    }
}

TEST(FolderSelection, TicksOnWindowsPathsIgnoreCase) {
    CDirectoryList lists(PathStyle::Windows());
    CFolderSelection::Toggle(lists, "C:\\Data\\", true);
    CFolderSelection::Toggle(lists, "C:\\Work\\", true);
    CFolderSelection::Toggle(lists, "c:\\data\\Temp\\", false);
    EXPECT_EQ(ToVector(lists.Excludes()), Paths{"c:\\data\\Temp\\"});
    CFolderSelection::Toggle(lists, "C:\\", true);
    EXPECT_EQ(ToVector(lists.Includes()), Paths{"C:\\"});
    EXPECT_TRUE(lists.Excludes().empty());
}

// From the cases: the first flag is set only for a selected directory. The second is set when the
// directory is selected or holds a selection below. The third is set when some include or exclude
// lies below it. Anything under an exclude is all false.
TEST(FolderSelection, LookOfADirectory) {
    struct Case {
        const char* path;
        FolderLook look;
    };
    // /data/ ticked, /data/temp/ unticked, /work/x/ ticked.
    CDirectoryList lists(PathStyle::Posix());
    lists.AddInclude("/data/");
    lists.AddExclude("/data/temp/");
    lists.AddInclude("/work/x/");
    const Case cases[] = {
        {"/", {false, true, true}},              // contains selections
        {"/data/", {true, true, true}},          // selected, an exclude below
        {"/data/temp/", {false, false, false}},  // excluded
        {"/data/temp/sub/", {false, false, false}},
        {"/data/keep/", {true, true, false}},  // inherits the selection
        {"/work/", {false, true, true}},
        {"/work/x/", {true, true, false}},
        {"/other/", {false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFolderSelection::LookOf(lists, c.path), c.look) << c.path;

    // A selected directory with nothing excluded below looks plain.
    CDirectoryList nested(PathStyle::Posix());
    nested.AddInclude("/");
    // With only the root included, nothing differs below it, so the third flag stays off.
    EXPECT_EQ(CFolderSelection::LookOf(nested, "/"), (FolderLook{true, true, false}));
}

// From the cases: files and the . and .. entries never show. The hidden attribute needs
// showHiddenDirs, the system attribute needs showSystemDirs and the reparse attribute needs
// showReparsePoints. A hidden link needs both the hidden and the link setting.
TEST(FolderTreeOptions, DirectoryVisibility) {
    struct Case {
        const char* name;
        bool isDirectory;
        std::uint32_t attributes;
        bool hidden, system, links;
        bool shows;
    };
    const std::uint32_t h = attr::kHidden;
    const std::uint32_t l = attr::kReparsePoint;
    const Case cases[] = {
        {"docs", true, 0, false, false, false, true},
        {"file.txt", false, 0, true, true, true, false},
        {".", true, h, true, true, true, false},
        {"..", true, h, true, true, true, false},
        {".cache", true, h, false, false, false, false},
        {".cache", true, h, true, false, false, true},
        {"sys", true, attr::kSystem, true, false, true, false},
        {"sys", true, attr::kSystem, false, true, false, true},
        {"link", true, l, true, true, false, false},
        {"link", true, l, false, false, true, true},
        {".link", true, h | l, false, false, true, false},
        {".link", true, h | l, true, false, true, true},
    };
    for (const Case& c : cases) {
        FolderTreeOptions options;
        options.showHiddenDirs = c.hidden;
        options.showSystemDirs = c.system;
        options.showReparsePoints = c.links;
        EXPECT_EQ(options.ShowsDirectory(c.name, c.isDirectory, c.attributes), c.shows)
            << c.name << " " << c.hidden << c.system << c.links;
    }
}

TEST(FolderTreeOptions, DrivesThatShow) {
    struct Case {
        MountedVolume drive;
        int types;
        const char* ignore;
        bool shows;
    };
    // all stands for every drive-type tick at once; single types are removed from it with & ~.
    const int all = 0x3F;
#ifdef _WIN32
    // Drives to ignore are drive letters.
    const Case cases[] = {
        {{"C:\\", "", "NTFS", DriveType::kFixed}, all, "", true},
        {{"C:\\", "", "NTFS", DriveType::kFixed}, all & ~CSettings::kFixed, "", false},
        {{"E:\\", "", "FAT32", DriveType::kRemovable}, all, "", true},
        {{"E:\\", "", "FAT32", DriveType::kRemovable}, CSettings::kFloppy, "", false},
        {{"N:\\", "", "NTFS", DriveType::kNetwork}, CSettings::kNetwork, "", true},
        {{"D:\\", "", "CDFS", DriveType::kOptical}, all & ~CSettings::kOptical, "", false},
        {{"R:\\", "", "NTFS", DriveType::kRamDisk}, CSettings::kRamDisk, "", true},
        {{"X:\\", "", "", DriveType::kNone}, all, "", false},
        {{"E:\\", "", "FAT32", DriveType::kRemovable}, all, "XE", false},
        {{"F:\\", "", "FAT32", DriveType::kRemovable}, all, "E", true},
        {{"C:\\", "", "NTFS", DriveType::kFixed}, all, "EC", false},
    };
#else
    // A drive shows only when its type is ticked, and kNone never shows. The ignore list is
    // separated by semicolons and matched against whole mount points, with or without a trailing
    // slash. So STICK does not hide STICK2, and "/" in the list hides the root.
    const Case cases[] = {
        {{"/", "/dev/vda", "ext4", DriveType::kFixed}, all, "", true},
        {{"/", "/dev/vda", "ext4", DriveType::kFixed}, all & ~CSettings::kFixed, "", false},
        {{"/media/u/STICK/", "/dev/sdb1", "vfat", DriveType::kRemovable}, all, "", true},
        {{"/media/u/STICK/", "/dev/sdb1", "vfat", DriveType::kRemovable},
         CSettings::kFloppy,
         "",
         false},
        {{"/mnt/nas/", "nas:/share", "nfs", DriveType::kNetwork}, CSettings::kNetwork, "", true},
        {{"/media/cd/", "/dev/sr0", "iso9660", DriveType::kOptical},
         all & ~CSettings::kOptical,
         "",
         false},
        {{"/dev/shm/", "tmpfs", "tmpfs", DriveType::kRamDisk}, CSettings::kRamDisk, "", true},
        {{"/proc/", "proc", "proc", DriveType::kNone}, all, "", false},
        {{"/media/u/STICK/", "/dev/sdb1", "vfat", DriveType::kRemovable},
         all,
         "/mnt/x;/media/u/STICK",
         false},
        {{"/media/u/STICK/", "/dev/sdb1", "vfat", DriveType::kRemovable},
         all,
         "/media/u/STICK/",
         false},
        {{"/media/u/STICK2/", "/dev/sdc1", "vfat", DriveType::kRemovable},
         all,
         "/media/u/STICK",
         true},
        {{"/", "/dev/vda", "ext4", DriveType::kFixed}, all, "/media/u/STICK;/", false},
    };
#endif
    for (const Case& c : cases) {
        FolderTreeOptions options;
        options.driveTypesToShow = c.types;
        options.drivesToIgnore = c.ignore;
        EXPECT_EQ(options.ShowsDrive(c.drive), c.shows)
            << c.drive.mountPoint << " " << c.types << " " << c.ignore;
    }
}

// FromSettings copies each setting into the options. The expected value is brace-initialised, so
// its order must follow the member order: drive types, ignore list, hidden, system, links, italic,
// coloured, colour.
TEST(FolderTreeOptions, TakenFromTheSettings) {
    CSettings settings;
    settings.SetDriveTypesToShow(CSettings::kFixed | CSettings::kRamDisk);
    settings.SetDrivesToIgnore("/boot");
    settings.SetShowHiddenDir(true);
    settings.SetShowSystemDir(false);
    settings.SetShowReparsePoints(true);
    settings.SetPartSelDirItalic(false);
    settings.SetPartSelDirColored(true);
    settings.SetPartSelDirColor(0x0000FF);
    const FolderTreeOptions options = FolderTreeOptions::FromSettings(settings);
    const FolderTreeOptions expected{
        CSettings::kFixed | CSettings::kRamDisk, "/boot", true, false, true, false, true, 0x0000FF};
    EXPECT_EQ(options, expected);
}

// The trailing slash is dropped except for the root itself. A nonempty label is appended in
// parentheses after a space.
TEST(FolderTreeOptions, DriveItemText) {
    EXPECT_EQ(DriveItemText("/", ""), "/");
    EXPECT_EQ(DriveItemText("/", "System"), "/ (System)");
    EXPECT_EQ(DriveItemText("/media/u/STICK/", "STICK"), "/media/u/STICK (STICK)");
    EXPECT_EQ(DriveItemText("/dev/shm/", ""), "/dev/shm");
}

// Marks dimmed entries in the name, so that order and dimming are compared in one vector. It is
// unused on Windows, where the only test calling it is skipped.
[[maybe_unused]] std::vector<std::string> Names(const std::vector<SubdirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const SubdirectoryEntry& entry : entries)
        names.push_back(entry.name + (entry.Dimmed() ? " (dimmed)" : ""));
    return names;
}

// List sorts by byte order, so "B" comes before "a". Files, a link to a file and a dangling link
// are never listed. A hidden directory appears only with showHiddenDirs, and then dimmed. A link
// to a directory appears only with showReparsePoints. HasAny applies the same visibility rules, so
// onlyhidden and onlylink depend on those settings.
TEST(SubdirectoryLister, ListsVisibleSubdirectoriesSorted) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX trees: names hidden by their dot, names apart only by case, symbolic "
                    "links";
#else
    TempDir temp("vm_subdirs_");
    for (const char* dir : {"b", "a", "B", ".hidden/inner", "target/sub", "empty"})
        temp.MakeDir(dir);
    temp.Write("file.txt", "x");
    temp.Write("onlyfiles/f.txt", "x");
    // Relative link targets are resolved from the link's own directory, so "target" is the sibling
    // directory.
    ASSERT_EQ(::symlink("target", temp.PathOf("link").c_str()), 0);
    ASSERT_EQ(::symlink("file.txt", temp.PathOf("filelink").c_str()), 0);
    ASSERT_EQ(::symlink("missing", temp.PathOf("dangling").c_str()), 0);
    temp.MakeDir("onlyhidden/.secret");
    temp.MakeDir("onlylink");
    // From inside onlylink, "../target" reaches the same target directory.
    ASSERT_EQ(::symlink("../target", temp.PathOf("onlylink/to").c_str()), 0);

    struct Case {
        bool hidden;
        bool links;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, false, {"B", "a", "b", "empty", "onlyfiles", "onlyhidden", "onlylink", "target"}},
        {true,
         false,
         {".hidden (dimmed)", "B", "a", "b", "empty", "onlyfiles", "onlyhidden", "onlylink",
          "target"}},
        {false,
         true,
         {"B", "a", "b", "empty", "link", "onlyfiles", "onlyhidden", "onlylink", "target"}},
    };
    for (const Case& c : cases) {
        FolderTreeOptions options;
        options.showHiddenDirs = c.hidden;
        options.showReparsePoints = c.links;
        const CSubdirectoryLister lister(options);
        EXPECT_EQ(Names(lister.List(temp.Path())), c.names) << c.hidden << c.links;
        EXPECT_TRUE(lister.HasAny(temp.Path()));
        EXPECT_FALSE(lister.HasAny(temp.PathOf("empty/")));
        EXPECT_FALSE(lister.HasAny(temp.PathOf("onlyfiles/")));
        EXPECT_EQ(lister.HasAny(temp.PathOf("onlyhidden/")), c.hidden);
        EXPECT_EQ(lister.HasAny(temp.PathOf("onlylink/")), c.links);
    }
    const CSubdirectoryLister lister{FolderTreeOptions{}};
    // A missing directory gives an empty list and false rather than an error.
    EXPECT_TRUE(lister.List(temp.PathOf("missing/")).empty());
    EXPECT_FALSE(lister.HasAny(temp.PathOf("missing/")));
#endif
}

}  // namespace
}  // namespace vm
