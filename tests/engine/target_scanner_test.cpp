/*
 * Tests the target scan, which decides which files and directories in a backup target are listed
 * for deletion. The fixture builds a source tree and a target tree in a fresh temporary directory
 * and sets the job's includes and excludes. Scan then runs CSourceScanner followed by ScanTarget
 * with a CTargetMapping built from the job. The resulting deleteList and dirDeleteList are
 * rewritten as paths below the source's copy and compared with expected maps. Each case calls
 * ResetRun before Scan, because the run state holds its lists and notes between calls. Smaller
 * tests cover CProtectedTargets and the text ids of source states.
 */
#include "engine/target_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/file_deleter.h"
#include "engine/run_state.h"
#include "engine/source_scanner.h"
#include "job/backup_job.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::NativePath;
using test::Utf8Path;

using Listed = std::map<std::string, int>;  // path below the source's copy -> source state

// Short aliases for the case tables. The first case table shows what they select: the "unmatched"
// file mode also lists copies of excluded or non-included sources as kNotInSet, and kFromTarget
// widens the scan from the include copies to the whole drive directory.
constexpr int kFilesMissing = CBackupJob::kCleanupDeletedFiles;
constexpr int kFilesUnmatched = CBackupJob::kCleanupUnmatchedFiles;
constexpr int kFromIncludes = CBackupJob::kCleanupFromIncludes;
constexpr int kFromTarget = CBackupJob::kCleanupFromTarget;
constexpr int kMissing = source_state::kMissing;
constexpr int kNotInSet = source_state::kNotInBackupSet;

// A source tree and a target tree in a fresh temporary directory, a run over
// them, and the lists its target scan produced.
class TargetScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.Path();
        source_ = dir_.MakeDir("src");
        target_ = dir_.MakeDir("tgt");
        // Copy hard-codes the "Drive_" prefix and no postfix, so these two settings must match it.
        run_.job.drivePrefix = "Drive_";
        run_.job.drivePostfix.clear();
    }

    // `path` may separate with '/'.
    static void File(const std::string& path, std::string_view content = "x") {
        const fs::path native = Utf8Path(NativePath(path));
        fs::create_directories(native.parent_path());
        // Binary mode writes the content bytes exactly, so "12345" makes a 5-byte file whose size
        // the byte counter check adds up.
        std::ofstream(native, std::ios::binary) << content;
    }
    static void Dir(const std::string& path) { fs::create_directories(Utf8Path(NativePath(path))); }

    // A path below the source directory; `belowSource` separates with '/'.
    std::string Source(const std::string& belowSource) const {
        // Plain concatenation, so it relies on source_ ending with a separator.
        return source_ + NativePath(belowSource);
    }
    // Where a path below the source directory is copied to: the path below
    // its root ("/", or "C:\\" where the drive directory takes the letter).
    std::string Copy(const std::string& belowSource = "") const {
        const std::string source = Source(belowSource);
#ifdef _WIN32
        // Windows example: a source "C:\t\src\a" gives the drive directory "Drive_C\" and
        // "t\src\a" below the root, because substr(3) skips "C:\".
        const std::string driveDirectory = "Drive_" + source.substr(0, 1) + "\\";
        const std::string belowRoot = source.substr(3);
#else
        // POSIX example: "/t/src/a" becomes target_ + "Drive_/" + "t/src/a".
        const std::string driveDirectory = "Drive_/";
        const std::string belowRoot = source.substr(1);
#endif
        // The full-path layout drops the drive directory and puts the path below the root straight
        // under the target.
        if (run_.job.subdirectories == CBackupJob::kLayoutFullPath)
            return target_ + belowRoot;
        return target_ + driveDirectory + belowRoot;
    }

    void Include(const std::string& belowSource) {
        run_.job.directories.AddInclude(Source(belowSource));
    }

    void Scan(int files, int directories) {
        run_.job.cleanupFiles = files;
        run_.job.cleanupDirectories = directories;
        run_.targetRoot = target_;
        // The source scan runs first, so the target scan can compare the target against what it
        // recorded.
        CSourceScanner(run_, ScanSettings{}).Scan();
        // Injected access errors go in after the source scan and before ScanTarget, so the target
        // scan meets them as source paths that could not be read.
        for (const ENTRY& error : accessErrors_)
            run_.accessErrorList.InsertOrReplace(error);
        ScanTarget(run_, Mapping());
    }

    // The mapping is built from the job as it stands at call time, so layout changes made in a
    // test take effect on the next Scan.
    CTargetMapping Mapping() const {
        return CTargetMapping(TargetLayout::FromJob(run_.job), target_,
                              CommonDirectoryOf(run_.job.directories.Includes()));
    }

    // A fresh run for the next case, with the same job.
    void ResetRun() {
        run_.Reset();
        // Access errors belong to one case and are cleared with the run, so a test must add them
        // after calling ResetRun.
        accessErrors_.clear();
    }

    // The entries of a list, as paths below the copy of the source
    // directory separated with '/'; anything elsewhere keeps its full path.
    Listed Entries(const CFileArray& list) const {
        Listed listed;
        const std::string copy = Copy();
        for (const ENTRY& entry : list) {
            const std::string_view path = entry.Path;
            std::string below(path);
            // Stripping the copy prefix and turning native separators into '/' lets one
            // expectation table serve both platforms. Entries outside the copy keep their full
            // path, so an unexpected one shows up in the comparison failure.
            if (path.starts_with(copy)) {
                below = path.substr(copy.size());
                std::replace(below.begin(), below.end(), test::kSeparator, '/');
            }
            // Keyed by path: a path listed twice counts once, with the state of its last entry.
            listed[below] = entry.State;
            // Every listed entry must carry err::kCancelled as its result; the streamed path names
            // any entry that does not.
            EXPECT_EQ(entry.Result, err::kCancelled) << entry.Path;
        }
        return listed;
    }

    void ExpectCountersMatchDeleteList() const {
        // Worked example for the first case: gone.txt (5 bytes) plus gonedir/a.txt (2 bytes) gives
        // 7. The unmatched mode adds skip/x.txt for 10, and the whole-target unmatched case
        // reaches 13 with old.txt, olddir/b.txt and other.txt at 1 byte each.
        std::int64_t bytes = 0;
        for (const ENTRY& entry : run_.deleteList)
            bytes += entry.Size;
        const RunStatistics s = run_.Statistics();
        EXPECT_EQ(s.filesToDelete, run_.deleteList.Size());
        EXPECT_EQ(s.bytesToDelete, bytes);
    }

    TempDir dir_{"vm_clean_"};
    std::string base_;
    std::string source_;
    std::string target_;
    RunState run_;
    std::vector<ENTRY> accessErrors_;
};

TEST_F(TargetScannerTest, EachModeListsWhatNoLongerBelongsToTheJob) {
    Include("inc/");
    run_.job.directories.AddExclude(Source("inc/skip/"));
    File(Source("inc/keep.txt"));
    File(Source("inc/skip/x.txt"));
    File(Source("other.txt"));

    File(Copy("inc/keep.txt"));
    File(Copy("inc/gone.txt"), "12345");
    File(Copy("inc/gonedir/a.txt"), "12");
    File(Copy("inc/skip/x.txt"), "123");
    File(Copy("other.txt"));
    File(Copy("old.txt"));
    File(Copy("olddir/b.txt"));
    // No case lists this interrupted-copy leftover or stray.txt. A copy with an existing source,
    // such as inc/keep.txt, is never listed either.
    File(Copy("inc/.gone.txt.vmtmp-a1b2c3"));  // an interrupted copy
    File(target_ + "stray.txt");               // maps to no source

    const struct {
        int files;
        int directories;
        Listed deleted;
        Listed dirs;
    } cases[] = {
        {kFilesMissing,
         kFromIncludes,
         {{"inc/gone.txt", kMissing}, {"inc/gonedir/a.txt", kMissing}},
         {{"inc/gonedir/", kMissing}}},
        {kFilesUnmatched,
         kFromIncludes,
         {{"inc/gone.txt", kMissing},
          {"inc/gonedir/a.txt", kMissing},
          {"inc/skip/x.txt", kNotInSet}},
         {{"inc/gonedir/", kMissing}, {"inc/skip/", kNotInSet}}},
        {kFilesMissing,
         kFromTarget,
         {{"inc/gone.txt", kMissing},
          {"inc/gonedir/a.txt", kMissing},
          {"old.txt", kMissing},
          {"olddir/b.txt", kMissing}},
         {{"inc/gonedir/", kMissing}, {"olddir/", kMissing}}},
        {kFilesUnmatched,
         kFromTarget,
         {{"inc/gone.txt", kMissing},
          {"inc/gonedir/a.txt", kMissing},
          {"inc/skip/x.txt", kNotInSet},
          {"old.txt", kMissing},
          {"olddir/b.txt", kMissing},
          {"other.txt", kNotInSet}},
         {{"inc/gonedir/", kMissing}, {"inc/skip/", kNotInSet}, {"olddir/", kMissing}}},
    };
    // Each iteration starts from a reset run over the same trees. The scan only lists entries, so
    // the files stay in place for the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Files " << c.files << " Directories " << c.directories);
        ResetRun();
        Scan(c.files, c.directories);
        EXPECT_EQ(Entries(run_.deleteList), c.deleted);
        EXPECT_EQ(Entries(run_.dirDeleteList), c.dirs);
        ExpectCountersMatchDeleteList();
    }
}

// A missing include directory protects the copies it maps to, and nothing
// else: the other include directory and the rest of the target are cleaned
// up as usual, and a note names the protected tree.
TEST_F(TargetScannerTest, AMissingIncludeDirectoryKeepsOnlyItsOwnCopies) {
    Include("inc/");
    Include("usb/");
    File(Source("inc/keep.txt"));
    // Both layouts and all four mode pairs must protect the copies of the include directory usb/,
    // whose source directory is never created.
    for (const int layout : {CBackupJob::kLayoutDriveDirectory, CBackupJob::kLayoutFullPath}) {
        run_.job.subdirectories = layout;
        for (const int files : {kFilesMissing, kFilesUnmatched}) {
            for (const int directories : {kFromIncludes, kFromTarget}) {
                SCOPED_TRACE(testing::Message() << "layout " << layout << " Files " << files
                                                << " Directories " << directories);
                // The target is wiped and rebuilt each time, because the layout changes where Copy
                // places the files, and copies from the previous layout would otherwise remain.
                fs::remove_all(Utf8Path(target_));
                File(Copy("usb/photo.jpg"));
                File(Copy("usb/album/p2.jpg"));
                File(Copy("inc/gone.txt"));
                File(Copy("old.txt"));
                ResetRun();
                Scan(files, directories);
                // Nothing below usb/ is expected. old.txt lies outside every include copy, so only
                // the whole-target mode lists it.
                Listed expected = {{"inc/gone.txt", kMissing}};
                if (directories == kFromTarget)
                    expected["old.txt"] = kMissing;
                EXPECT_EQ(Entries(run_.deleteList), expected);
                for (const auto& [path, state] : Entries(run_.dirDeleteList))
                    EXPECT_FALSE(path.starts_with("usb/")) << path;
                // Exactly one note must be logged, and it must contain the copy path of the
                // protected usb/ tree.
                ASSERT_EQ(run_.logNotes.size(), 1u);
                EXPECT_NE(run_.logNotes[0].find(Copy("usb/")), std::string::npos)
                    << run_.logNotes[0];
            }
        }
    }
}

// An ordinary directory the user emptied is just empty: its copies go (an
// unmounted mount point is told by the mount table file, not by being
// empty).
TEST_F(TargetScannerTest, AnEmptiedIncludeDirectoryIsCleanedUp) {
    Include("inc/");
    Include("usb/");
    File(Source("inc/keep.txt"));
    // Unlike the previous test, usb/ exists here but is empty.
    Dir(Source("usb/"));
    for (const int files : {kFilesMissing, kFilesUnmatched}) {
        for (const int directories : {kFromIncludes, kFromTarget}) {
            SCOPED_TRACE(testing::Message() << "Files " << files << " Directories " << directories);
            File(Copy("usb/photo.jpg"));
            File(Copy("usb/album/p2.jpg"));
            File(Copy("inc/gone.txt"));
            ResetRun();
            Scan(files, directories);
            EXPECT_EQ(Entries(run_.deleteList), (Listed{{"inc/gone.txt", kMissing},
                                                        {"usb/photo.jpg", kMissing},
                                                        {"usb/album/p2.jpg", kMissing}}));
            // usb/album/ is listed, but not usb/ itself, since its source directory still exists.
            EXPECT_EQ(Entries(run_.dirDeleteList), (Listed{{"usb/album/", kMissing}}));
            EXPECT_TRUE(run_.logNotes.empty());
        }
    }
}

TEST_F(TargetScannerTest, CopiesOfWhatTheSourceScanCouldNotReadStay) {
    Include("inc/");
    File(Source("inc/keep.txt"));
    // The source has locked/ but neither unreadable.txt nor vanished/. The errors below make all
    // three count as unreadable rather than missing.
    Dir(Source("inc/locked/"));
    File(Copy("inc/locked/f.txt"));
    File(Copy("inc/locked/deep/g.txt"));
    File(Copy("inc/unreadable.txt"));
    File(Copy("inc/vanished/deep/h.txt"));
    File(Copy("inc/vanished/i.txt"));
    File(Copy("inc/gone.txt"));
    for (const int files : {kFilesMissing, kFilesUnmatched}) {
        for (const int directories : {kFromIncludes, kFromTarget}) {
            SCOPED_TRACE(testing::Message() << "Files " << files << " Directories " << directories);
            ResetRun();
            // Added after ResetRun, since ResetRun clears accessErrors_.
            for (const char* path : {"inc/locked/", "inc/unreadable.txt", "inc/vanished/deep/"}) {
                ENTRY error;
                error.Path = Source(path);
                error.Result = err::kAccessDenied;
                accessErrors_.push_back(error);
            }
            Scan(files, directories);
            // vanished/ holds a protected directory, so it is not listed
            // although its source is gone.
            EXPECT_EQ(Entries(run_.deleteList),
                      (Listed{{"inc/gone.txt", kMissing}, {"inc/vanished/i.txt", kMissing}}));
            // No directory is listed at all: locked/ and its subdirectory are protected, and
            // vanished/ contains the protected vanished/deep/.
            EXPECT_TRUE(run_.dirDeleteList.Empty());
        }
    }
}

TEST_F(TargetScannerTest, SymbolicLinksInTheTargetAreNeverFollowed) {
    const std::string outside = base_ + NativePath("outside/");
    File(outside + "secret.txt");
    Include("inc/");
    Include("inc2/");
    File(Source("inc/keep.txt"));
    File(Source("inc2/keep.txt"));
    Dir(Copy("inc/"));
    std::error_code linkError;
    // The error_code overload lets Windows skip the test where links cannot be made. On other
    // platforms the assertion below requires the link to exist.
    fs::create_directory_symlink(Utf8Path(outside), Utf8Path(Copy("inc/linkdir")), linkError);
#ifdef _WIN32
    if (linkError)
        GTEST_SKIP() << "no symbolic links here (Wine makes none): " << linkError.message();
#endif
    ASSERT_FALSE(linkError) << linkError.message();
    // The starting point of the second include directory is itself a link.
    fs::create_directory_symlink(Utf8Path(outside), Utf8Path(Copy("inc2")));

    for (const int directories : {kFromIncludes, kFromTarget}) {
        SCOPED_TRACE(directories);
        ResetRun();
        Scan(kFilesUnmatched, directories);
        // The link appears as a file entry with no trailing '/', and secret.txt behind it is never
        // listed. Its state is kMissing because no source inc/linkdir exists.
        Listed expected{{"inc/linkdir", kMissing}};
        if (directories == kFromTarget)
            expected.emplace("inc2", kNotInSet);  // the link itself; its source exists
        EXPECT_EQ(Entries(run_.deleteList), expected);
        EXPECT_TRUE(run_.dirDeleteList.Empty());
    }

    // Deleting a link removes the link, never what it leads to.
    DeleteFiles(run_);
    // symlink_status checks the link itself, so a link left dangling would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Utf8Path(Copy("inc/linkdir")))));
    EXPECT_TRUE(fs::exists(Utf8Path(outside + "secret.txt")));
}

TEST_F(TargetScannerTest, ACompressedJobKeepsItsArchivesAndListsArchivesWithoutSource) {
    Include("inc/");
    File(Source("inc/keep.txt"));
    File(Copy("inc/-Files-.zip"));
    File(Copy("inc/gone/-Files-.zip"));
    run_.job.compressionEnable = true;
    run_.job.granularityEnable = false;
    // The run knows its archives before the target scan.
    ENTRY archive;
    archive.Path = Copy("inc/-Files-.zip");
    // Registering the archive in archiveList before the scan is what keeps inc/-Files-.zip off the
    // delete list.
    run_.archiveList.InsertOrReplace(archive);
    Scan(kFilesUnmatched, kFromTarget);
    // The archive in inc/gone/ is listed because its source directory is missing; inc/gone/ is
    // listed as a directory for the same reason.
    EXPECT_EQ(Entries(run_.deleteList), (Listed{{"inc/gone/-Files-.zip", kMissing}}));
    EXPECT_EQ(Entries(run_.dirDeleteList), (Listed{{"inc/gone/", kMissing}}));
}

TEST(ProtectedTargetsTest, CoversAreasAndWhatLiesBelowThem) {
    CProtectedTargets areas(PathStyle::Posix());
    areas.Add("/t/dir/");
    areas.Add("/t/file");
    const struct {
        const char* path;
        bool covered;
        bool holdsArea;
    } cases[] = {
        {"/t/dir/", true, false},   {"/t/dir/a/b.txt", true, false},
        {"/t/dir2/", false, false}, {"/t/di", false, false},
        {"/t/file", true, false},   {"/t/file/", true, false},
        {"/t/file2", false, false}, {"/t/", false, true},
        {"/", false, true},         {"/u/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Coverage matches whole path components: "/t/di" and "/t/dir2/" share text with "/t/dir/"
        // but are not covered. The file area "/t/file" also covers its form with a trailing '/'.
        EXPECT_EQ(areas.Covers(c.path), c.covered);
        // HasAreaBelow is checked only for directory paths. It is true for ancestors of an area
        // ("/t/", "/") and false for the area itself.
        if (std::string_view(c.path).ends_with('/')) {
            EXPECT_EQ(areas.HasAreaBelow(c.path), c.holdsArea);
        }
    }
}

TEST(SourceStateTest, TextIds) {
    EXPECT_EQ(SourceStateTextId(source_state::kExists), TextId::kStateSourceExists);
    EXPECT_EQ(SourceStateTextId(source_state::kMissing), TextId::kStateSourceMissing);
    EXPECT_EQ(SourceStateTextId(source_state::kNotInBackupSet), TextId::kStateNotInBackupSet);
    // A state outside the three known values maps to the default TextId{}.
    EXPECT_EQ(SourceStateTextId(3), TextId{});
}

}  // namespace
}  // namespace vm
