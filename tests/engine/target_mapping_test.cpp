/*
 * Checks CTargetMapping, which maps source paths to their copies below a target root (TR) and back
 * again by a TargetLayout, along with the helpers ToLongPath and CommonDirectoryOf. WinMapping and
 * PosixMapping fix TR and the common directory for each style, so rows vary only the layout and
 * the path. The layout's subdirectories value picks the scheme: 0 keeps a drive directory made of
 * prefix, drive letter and postfix; 1 drops it and keeps the full path; 2 keeps only the part
 * below the common directory. Compression settings build archive paths and member names on top of
 * the same mapping.
 */
#include "engine/target_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "job/backup_job.h"

namespace vm {
namespace {

constexpr PathStyle kWin = PathStyle::Windows();
constexpr PathStyle kPosix = PathStyle::Posix();

// Prefix "Drive_", no postfix and the archive name "-Files-" are the values every expected path
// below assumes.
TargetLayout Layout(int subdirectories, std::string prefix = "Drive_", std::string postfix = "") {
    TargetLayout layout;
    layout.subdirectories = subdirectories;
    layout.drivePrefix = std::move(prefix);
    layout.drivePostfix = std::move(postfix);
    layout.archiveFilename = "-Files-";
    return layout;
}

CTargetMapping WinMapping(const TargetLayout& layout) {
    return CTargetMapping(layout, R"(E:\Backup\)", R"(C:\Users\Me\)", kWin);
}

CTargetMapping PosixMapping(const TargetLayout& layout) {
    return CTargetMapping(layout, "/mnt/backup/", "/home/me/", kPosix);
}

// A source together with the exact target it must map to, checked in both directions.
struct RoundTrip {
    TargetLayout layout;
    PathStyle style;
    const char* source;
    const char* target;
};

// Every mapping here must also map back to its source.
TEST(TargetMappingTest, MapsSourcesToTargetsAndBack) {
    const RoundTrip cases[] = {
        // The worked example: TR E:\Backup\, prefix "Drive_", no postfix.
        {Layout(0), kWin, R"(C:\Users\Me\Docs\a.txt)", R"(E:\Backup\Drive_C\Users\Me\Docs\a.txt)"},
        {Layout(1), kWin, R"(C:\Users\Me\Docs\a.txt)", R"(E:\Backup\Users\Me\Docs\a.txt)"},
        {Layout(2), kWin, R"(C:\Users\Me\Docs\a.txt)", R"(E:\Backup\Docs\a.txt)"},
        // Directories keep their trailing separator.
        {Layout(0), kWin, R"(C:\Users\Me\Docs\)", R"(E:\Backup\Drive_C\Users\Me\Docs\)"},
        {Layout(0), kWin, R"(C:\)", R"(E:\Backup\Drive_C\)"},
        {Layout(1), kWin, R"(C:\)", R"(E:\Backup\)"},
        {Layout(2), kWin, R"(C:\Users\Me\)", R"(E:\Backup\)"},
        {Layout(0, "Drive_", "_disk"), kWin, R"(D:\x.txt)", R"(E:\Backup\Drive_D_disk\x.txt)"},
        {Layout(0, "", ""), kWin, R"(D:\x.txt)", R"(E:\Backup\D\x.txt)"},
        // POSIX: the drive directory is prefix and postfix alone.
        {Layout(0), kPosix, "/home/me/docs/a.txt", "/mnt/backup/Drive_/home/me/docs/a.txt"},
        {Layout(0, "Drive_", "root"), kPosix, "/home/me/docs/",
         "/mnt/backup/Drive_root/home/me/docs/"},
        {Layout(0), kPosix, "/", "/mnt/backup/Drive_/"},
        {Layout(0, "", ""), kPosix, "/home/me/a.txt", "/mnt/backup/home/me/a.txt"},
        {Layout(1), kPosix, "/home/me/docs/a.txt", "/mnt/backup/home/me/docs/a.txt"},
        {Layout(2), kPosix, "/home/me/docs/a.txt", "/mnt/backup/docs/a.txt"},
        {Layout(2), kPosix, "/home/me/music/", "/mnt/backup/music/"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.source);
        const CTargetMapping mapping =
            c.style.driveLetters ? WinMapping(c.layout) : PosixMapping(c.layout);
        EXPECT_EQ(mapping.MapToTarget(CFileName(c.source, c.style)), c.target);
        // MapToSource takes the plain target string and returns an optional that is empty when the
        // path falls outside the layout.
        EXPECT_EQ(mapping.MapToSource(c.target), std::optional<std::string>(c.source));
    }
}

TEST(TargetMappingTest, MapsOneWayOnly) {
    // Long-path and share sources: the long prefix is skipped for the drive
    // letter; a share contributes none.
    const CTargetMapping layout0 = WinMapping(Layout(0));
    EXPECT_EQ(layout0.MapToTarget(CFileName(R"(\\?\C:\Users\a.txt)", kWin)),
              R"(E:\Backup\Drive_C\Users\a.txt)");
    EXPECT_EQ(layout0.MapToTarget(CFileName(R"(\\srv\share\d\a.txt)", kWin)),
              R"(E:\Backup\Drive_\d\a.txt)");
    EXPECT_EQ(layout0.MapToTarget(CFileName(R"(\\?\UNC\srv\share\d\a.txt)", kWin)),
              R"(E:\Backup\Drive_\d\a.txt)");
    // Layout 2: the ancestors of the common directory map to TR itself.
    const CTargetMapping layout2 = WinMapping(Layout(2));
    EXPECT_EQ(layout2.MapToTarget(CFileName(R"(C:\Users\)", kWin)), R"(E:\Backup\)");
    EXPECT_EQ(layout2.MapToTarget(CFileName(R"(C:\)", kWin)), R"(E:\Backup\)");
    EXPECT_EQ(PosixMapping(Layout(2)).MapToTarget(CFileName("/home/", kPosix)), "/mnt/backup/");
    // The comparison with the common directory follows the platform.
    EXPECT_EQ(layout2.MapToTarget(CFileName(R"(c:\users\me\Docs\a.txt)", kWin)),
              R"(E:\Backup\Docs\a.txt)");
    // Under POSIX the case-sensitive comparison puts "/home/Me/x" outside "/home/me/", so, like
    // the ancestors, it maps to TR itself.
    EXPECT_EQ(PosixMapping(Layout(2)).MapToTarget(CFileName("/home/Me/x", kPosix)), "/mnt/backup/");
}

// A file's copy is the copy of its directory followed by its name, except
// in the directories above the common directory.
TEST(TargetMappingTest, MapsTheFilesOfADirectoryByTheirNames) {
    // target is nullopt where a directory's files get no copy of their own: ancestors of or paths
    // outside the common directory in layout 2, a name without a trailing separator, and the empty
    // path.
    const struct {
        TargetLayout layout;
        PathStyle style;
        const char* directory;
        std::optional<std::string> target;
    } cases[] = {
        {Layout(0), kWin, R"(C:\Users\Me\Docs\)", R"(E:\Backup\Drive_C\Users\Me\Docs\)"},
        {Layout(0), kWin, R"(C:\)", R"(E:\Backup\Drive_C\)"},
        {Layout(0), kWin, R"(\\srv\share\d\)", R"(E:\Backup\Drive_\d\)"},
        {Layout(0), kWin, R"(\\?\C:\Users\)", R"(E:\Backup\Drive_C\Users\)"},
        {Layout(1), kWin, R"(C:\Users\Me\Docs\)", R"(E:\Backup\Users\Me\Docs\)"},
        {Layout(2), kWin, R"(C:\Users\Me\)", R"(E:\Backup\)"},
        {Layout(2), kWin, R"(c:\users\me\Docs\)", R"(E:\Backup\Docs\)"},
        {Layout(2), kWin, R"(C:\Users\)", std::nullopt},
        {Layout(0), kPosix, "/home/me/docs/", "/mnt/backup/Drive_/home/me/docs/"},
        {Layout(0, "", ""), kPosix, "/", "/mnt/backup/"},
        {Layout(1), kPosix, "/home/me/", "/mnt/backup/home/me/"},
        {Layout(2), kPosix, "/home/me/", "/mnt/backup/"},
        {Layout(2), kPosix, "/home/me/docs/", "/mnt/backup/docs/"},
        {Layout(2), kPosix, "/home/", std::nullopt},
        {Layout(2), kPosix, "/home/Me/", std::nullopt},
        {Layout(1), kPosix, "/home/me/a.txt", std::nullopt},  // no directory
        {Layout(1), kPosix, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        const CTargetMapping mapping =
            c.style.driveLetters ? WinMapping(c.layout) : PosixMapping(c.layout);
        const std::optional<std::string> target =
            mapping.MapFilesToTarget(CFileName(c.directory, c.style));
        EXPECT_EQ(target, c.target);
        // Appending a file name to a directory's mapping must give what MapToTarget gives for the
        // file. Directories that map to nullopt are skipped, because MapToTarget sends their files
        // to TR itself.
        if (target) {
            const std::string file = std::string(c.directory) + "x.txt";
            EXPECT_EQ(*target + "x.txt", mapping.MapToTarget(CFileName(file, c.style)));
        }
    }
}

TEST(TargetMappingTest, MapToSourceRefusesPathsOutsideTheLayout) {
    // Besides paths directly in TR, rows cover a drive directory with no letter or the wrong
    // prefix or postfix, a different root or an unfinished TR, and under POSIX a drive directory
    // that is not exactly prefix plus postfix or a TR written in a different case.
    const struct {
        TargetLayout layout;
        PathStyle style;
        const char* target;
    } cases[] = {
        // Directly in TR: no drive directory, never cleaned up.
        {Layout(0), kWin, R"(E:\Backup\a.txt)"},
        {Layout(0), kWin, R"(E:\Backup\Drive_C)"},
        {Layout(0), kWin, R"(E:\Backup\)"},
        {Layout(0), kWin, R"(E:\Backup\logs\2020\x.txt)"},
        {Layout(0), kWin, R"(E:\Backup\Drive_\d\a.txt)"},  // a share's copy has no letter
        {Layout(0), kWin, R"(E:\Backup\Other_C\x.txt)"},
        {Layout(0, "Drive_", "_disk"), kWin, R"(E:\Backup\Drive_C\x.txt)"},
        {Layout(0), kWin, R"(F:\Backup\Drive_C\x.txt)"},
        {Layout(1), kWin, R"(E:\Other\x.txt)"},
        {Layout(2), kWin, R"(E:\Backu)"},
        {Layout(0), kPosix, "/mnt/backup/a.txt"},
        {Layout(0), kPosix, "/mnt/backup/Drive_"},
        {Layout(0), kPosix, "/mnt/backup/Drive_x/a.txt"},
        {Layout(0), kPosix, "/mnt/backup"},
        {Layout(1), kPosix, "/mnt/other/a.txt"},
        {Layout(1), kPosix, "/MNT/backup/a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const CTargetMapping mapping =
            c.style.driveLetters ? WinMapping(c.layout) : PosixMapping(c.layout);
        EXPECT_EQ(mapping.MapToSource(c.target), std::nullopt);
    }
}

TEST(TargetMappingTest, MapToSourceComparesWindowsPathsCaseInsensitively) {
    // Windows paths compare without regard to case, and the letter is used as written in the
    // target, so "DRIVE_c" gives "c:\\".
    EXPECT_EQ(WinMapping(Layout(0)).MapToSource(R"(e:\backup\DRIVE_c\x.txt)"), R"(c:\x.txt)");
}

TEST(TargetMappingTest, MapToSourceNeedsACommonDirectoryBelowTheDriveLayout) {
    // Layout 2 cannot map back without a common directory, and no layout can map back without a
    // target root.
    const CTargetMapping mapping(Layout(2), R"(E:\Backup\)", "", kWin);
    EXPECT_EQ(mapping.MapToSource(R"(E:\Backup\x.txt)"), std::nullopt);
    const CTargetMapping noRoot(Layout(1), "", R"(C:\)", kWin);
    EXPECT_EQ(noRoot.MapToSource(R"(x.txt)"), std::nullopt);
}

TEST(TargetMappingTest, TargetBaseDirOfAnIncludeDirectory) {
    const CFileName include(R"(C:\Users\Me\)", kWin);
    // The base is the target directory that holds the include's drive: the drive directory for
    // layout 0, and TR itself for layouts 1 and 2.
    EXPECT_EQ(WinMapping(Layout(0)).TargetBaseDir(include), R"(E:\Backup\Drive_C\)");
    EXPECT_EQ(WinMapping(Layout(1)).TargetBaseDir(include), R"(E:\Backup\)");
    EXPECT_EQ(WinMapping(Layout(2)).TargetBaseDir(include), R"(E:\Backup\)");
    const CFileName posixInclude("/home/me/docs/", kPosix);
    EXPECT_EQ(PosixMapping(Layout(0)).TargetBaseDir(posixInclude), "/mnt/backup/Drive_/");
    EXPECT_EQ(PosixMapping(Layout(2)).TargetBaseDir(posixInclude), "/mnt/backup/");
}

// Turns compression on; level is the granularity depth, and format 0 or 1 gives ".zip" or ".7z",
// as the rows show.
TargetLayout ArchiveLayout(int subdirectories, bool granularity, int level, int format = 0) {
    TargetLayout layout = Layout(subdirectories);
    layout.compressionEnable = true;
    layout.granularityEnable = granularity;
    layout.granularity = level;
    layout.format = format;
    return layout;
}

TEST(TargetMappingTest, ArchivesAndMemberNames) {
    // Without granularity each directory gets its own archive, named archiveFilename plus the
    // extension, holding bare file names. At level n a file at least n directories deep goes into
    // an archive named after its nth directory, placed in that directory's parent, with member
    // names relative to that parent. At level 1, C:\Users\Me\Docs\a.txt goes into
    // Drive_C\Users.zip as Users\Me\Docs\a.txt from C:\, and a shallower file goes into its own
    // directory's -Files- archive.
    const struct {
        TargetLayout layout;
        PathStyle style;
        const char* file;
        const char* archive;
        const char* baseDir;
        const char* member;
    } cases[] = {
        // The worked examples: layout 0, "-Files-", Zip.
        {ArchiveLayout(0, false, 1), kWin, R"(C:\Users\Me\Docs\a.txt)",
         R"(E:\Backup\Drive_C\Users\Me\Docs\-Files-.zip)", R"(C:\Users\Me\Docs\)", "a.txt"},
        {ArchiveLayout(0, true, 1), kWin, R"(C:\Users\Me\Docs\a.txt)",
         R"(E:\Backup\Drive_C\Users.zip)", R"(C:\)", R"(Users\Me\Docs\a.txt)"},
        {ArchiveLayout(0, true, 1), kWin, R"(C:\b.txt)", R"(E:\Backup\Drive_C\-Files-.zip)",
         R"(C:\)", "b.txt"},
        // Level 2, 7z.
        {ArchiveLayout(0, true, 2, 1), kWin, R"(C:\Users\Me\Docs\a.txt)",
         R"(E:\Backup\Drive_C\Users\Me.7z)", R"(C:\Users\)", R"(Me\Docs\a.txt)"},
        {ArchiveLayout(0, true, 2, 1), kWin, R"(C:\Users\x.txt)",
         R"(E:\Backup\Drive_C\Users\-Files-.7z)", R"(C:\Users\)", "x.txt"},
        // Layout 2 counts the levels below the common directory C:\Users\Me\.
        {ArchiveLayout(2, true, 1), kWin, R"(C:\Users\Me\Docs\a.txt)", R"(E:\Backup\Docs.zip)",
         R"(C:\Users\Me\)", R"(Docs\a.txt)"},
        {ArchiveLayout(2, true, 1), kWin, R"(C:\Users\Me\f.txt)", R"(E:\Backup\-Files-.zip)",
         R"(C:\Users\Me\)", "f.txt"},
        {ArchiveLayout(1, true, 1), kWin, R"(C:\Users\Me\f.txt)", R"(E:\Backup\Users.zip)",
         R"(C:\)", R"(Users\Me\f.txt)"},
        // A level outside 1 to 10 is taken as the nearest valid one, so no
        // archive lands beside the target root.
        {ArchiveLayout(2, true, 0), kWin, R"(C:\Users\Me\Docs\a.txt)", R"(E:\Backup\Docs.zip)",
         R"(C:\Users\Me\)", R"(Docs\a.txt)"},
        // POSIX.
        {ArchiveLayout(0, false, 1), kPosix, "/home/me/docs/a.txt",
         "/mnt/backup/Drive_/home/me/docs/-Files-.zip", "/home/me/docs/", "a.txt"},
        {ArchiveLayout(0, true, 1), kPosix, "/home/me/docs/a.txt", "/mnt/backup/Drive_/home.zip",
         "/", "home/me/docs/a.txt"},
        {ArchiveLayout(0, true, 1), kPosix, "/b.txt", "/mnt/backup/Drive_/-Files-.zip", "/",
         "b.txt"},
        {ArchiveLayout(2, true, 1, 1), kPosix, "/home/me/docs/a.txt", "/mnt/backup/docs.7z",
         "/home/me/", "docs/a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CTargetMapping mapping =
            c.style.driveLetters ? WinMapping(c.layout) : PosixMapping(c.layout);
        const CFileName file(c.file, c.style);
        EXPECT_EQ(mapping.ArchivePath(file), c.archive);
        EXPECT_EQ(mapping.ArchiveBaseDir(file), c.baseDir);
        EXPECT_EQ(mapping.ArchiveMemberName(file), c.member);
    }
}

TEST(TargetMappingTest, LayoutComesFromTheJob) {
    CBackupJob job;
    job.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job.drivePostfix = "_x";
    job.granularity = 3;
    job.compressionFormat = CBackupJob::kFormat7z;
    // kLayoutBelowCommonRoot becomes subdirectories 2 and kFormat7z becomes format 1. Fields left
    // at the job's defaults are compared with the job itself, so the test does not depend on those
    // defaults.
    const TargetLayout layout = TargetLayout::FromJob(job);
    EXPECT_EQ(layout.subdirectories, 2);
    EXPECT_EQ(layout.drivePrefix, job.drivePrefix);
    EXPECT_EQ(layout.drivePostfix, "_x");
    EXPECT_EQ(layout.granularityEnable, job.granularityEnable);
    EXPECT_EQ(layout.granularity, 3);
    EXPECT_EQ(layout.format, 1);
    EXPECT_EQ(layout.archiveFilename, job.archiveFilename);
}

TEST(TargetMappingTest, ToLongPath) {
    // Drive paths gain \\?\, and shares have their leading pair of backslashes replaced by
    // \\?\UNC\. Paths already in long form and all POSIX paths come back unchanged.
    EXPECT_EQ(ToLongPath(R"(C:\Users\)", kWin), R"(\\?\C:\Users\)");
    EXPECT_EQ(ToLongPath(R"(\\srv\share\x)", kWin), R"(\\?\UNC\srv\share\x)");
    EXPECT_EQ(ToLongPath(R"(\\?\C:\x)", kWin), R"(\\?\C:\x)");
    EXPECT_EQ(ToLongPath(R"(\\?\UNC\srv\share\)", kWin), R"(\\?\UNC\srv\share\)");
    EXPECT_EQ(ToLongPath("/home/me/", kPosix), "/home/me/");
    EXPECT_EQ(ToLongPath(R"(\\srv\x)", kPosix), R"(\\srv\x)");
}

TEST(TargetMappingTest, CommonDirectoryOfIncludeDirectories) {
    const struct {
        PathStyle style;
        std::vector<std::string> includes;
        const char* common;
    } cases[] = {
        {kWin, {R"(C:\Users\Me\Docs\)", R"(C:\Users\Me\Music\)"}, R"(C:\Users\Me\)"},
        {kWin, {R"(C:\Users\Me\)"}, R"(C:\Users\Me\)"},
        {kWin, {R"(C:\Users\Me\)", R"(C:\Users\Mex\)"}, R"(C:\Users\)"},
        {kWin, {R"(C:\Users\Me\)", R"(C:\Users\me\)"}, R"(C:\Users\)"},  // case-sensitive
        {kWin, {R"(C:\a\)", R"(D:\a\)"}, ""},
        {kWin, {R"(C:\a\)", R"(c:\a\)"}, ""},
        {kWin, {R"(C:\a\)", R"(C:\)"}, R"(C:\)"},
        {kWin, {R"(\\srv\a\x\)", R"(\\srv\b\)"}, ""},  // the share is the root
        {kWin, {R"(\\srv\a\x\)", R"(\\srv\a\y\)"}, R"(\\srv\a\)"},
        {kWin, {}, ""},
        {kPosix, {"/home/me/docs/", "/home/me/music/"}, "/home/me/"},
        {kPosix, {"/home/me/", "/mnt/usb/"}, "/"},
        {kPosix, {"/home/Me/", "/home/me/"}, "/home/"},
        {kPosix, {"relative/"}, ""},
    };
    for (const auto& c : cases) {
        // The empty row needs its own label, because front() on an empty vector is undefined.
        SCOPED_TRACE(c.includes.empty() ? "(none)" : c.includes.front());
        EXPECT_EQ(CommonDirectoryOf(c.includes, c.style), c.common);
    }
}

TEST(TargetMappingTest, CommonDirectoryOfASortedList) {
    // The sorted-array overload gives the same answer as the vector form for includes inserted out
    // of order.
    CSortedStringArray includes = CSortedStringArray::ForPaths(kPosix);
    includes.Insert("/home/me/music/", false);
    includes.Insert("/home/me/docs/", false);
    EXPECT_EQ(CommonDirectoryOf(includes, kPosix), "/home/me/");
}

}  // namespace
}  // namespace vm
