/*
 * Runs CSourceScanner over real trees built in a fresh temporary directory and checks what one
 * scan leaves in RunState: the sorted file list, the folder records, the access errors, the log
 * notes, the totals, the result code and the listener's messages. Each test lays out files, links,
 * FIFOs or mounts with ScanTestTree, names include directories and filters, then calls Scan with
 * chosen ScanSettings; a test that scans again resets the run first. Stop and pause are set from
 * inside the scan by a listener acting at the first directory change, and permission tests run the
 * scan in an unprivileged child when running as root.
 */
#include "engine/source_scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_result.h"
#include "engine/run_state.h"
#include "platform/error_codes.h"
#include "recording_run_listener.h"
#include "scan_test_tree.h"
#include "support/native_path.h"

namespace vm {
namespace {

using test::RecordingRunListener;
using test::ScanTestTree;

// Lists the paths in list order, so a whole list can be checked with one EXPECT_EQ.
std::vector<std::string> PathsOf(const CFileArray& list) {
    std::vector<std::string> paths;
    for (const ENTRY& entry : list)
        paths.push_back(entry.Path.Str());
    return paths;
}

std::vector<std::string> PathsOf(const CFolderArray& list) {
    std::vector<std::string> paths;
    for (const CFolderInfo& folder : list)
        paths.push_back(folder.Path);
    return paths;
}

// The folder records of the include directory's ancestors: every directory
// above it except the root ("/", or "C:\" on Windows).
std::vector<std::string> AncestorsOf(const std::string& dir) {
    constexpr char kSeparator = test::kSeparator;
    // Separators are searched for past the root, so "/" or "C:\" is never listed.
    constexpr size_t kRootLength = kSeparator == '/' ? 1 : 3;
    std::vector<std::string> ancestors;
    // For "/tmp/vm_scan_x/src/" the loop yields "/tmp/" and "/tmp/vm_scan_x/", then stops at the
    // final separator, since at + 1 equals the size there, so dir itself is left out.
    for (size_t at = dir.find(kSeparator, kRootLength); at + 1 < dir.size();
         at = dir.find(kSeparator, at + 1)) {
        ancestors.push_back(dir.substr(0, at + 1));
    }
    return ancestors;
}

// Hides a directory whose name starts with '.': the name hides it on POSIX,
// the hidden attribute on Windows.
void Hide(const std::string& path) {
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesW(test::Utf8Path(path).c_str(), FILE_ATTRIBUTE_HIDDEN)) << path;
#else
    (void)path;
#endif
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The guid doubles as the filter's name; include lists and directory records refer to a filter by
// that guid, as Insert("{TXT}", ...) does below.
CFileFilter NameFilter(const std::string& guid, const std::string& patterns) {
    CFileFilter filter;
    filter.guid = guid;
    filter.name = guid;
    filter.options = CFileFilter::kFileNames;
    filter.SetFileNames(patterns);
    return filter;
}

class SourceScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        run_.listener = &listener_;
        run_.Reset();
        src_ = tree_.Dir("src");
    }

    void Include(const std::string& dir) { run_.job.directories.AddInclude(dir); }
    // A path below src/; `relative` separates with '/'.
    std::string Src(std::string_view relative) const { return src_ + test::NativePath(relative); }

    void Scan(const ScanSettings& settings = {}) { CSourceScanner(run_, settings).Scan(); }

    ScanTestTree tree_;
    RecordingRunListener listener_;
    RunState run_;
    std::string src_;
};

TEST_F(SourceScannerTest, ScansATreeIntoSortedListsWithTotals) {
    tree_.File("src/b.txt", "12345");
    tree_.File("src/a-b", "1");
    tree_.File("src/a/z.txt", "123");
    tree_.File("src/a/deep/d", "");
    tree_.File("src/.profile", "12");  // hidden files are not skipped
    tree_.Dir("src/empty");
    Include(src_);

    Scan();

    // Entries sort by their full path text: '.' and '-' come before the separator, so ".profile"
    // and "a-b" precede "a/deep/d", and files of a subdirectory sit among their parent's files.
    EXPECT_EQ(PathsOf(run_.backupSet),
              (std::vector<std::string>{Src(".profile"), Src("a-b"), Src("a/deep/d"),
                                        Src("a/z.txt"), Src("b.txt")}));
    for (const ENTRY& entry : run_.backupSet) {
        EXPECT_EQ(entry.State, 0);
        EXPECT_EQ(entry.Result, err::kCancelled);
        EXPECT_EQ(entry.Packer, nullptr);
    }
    const ENTRY& b = run_.backupSet[run_.backupSet.Find(Src("b.txt"))];
    EXPECT_EQ(b.Size, 5);
    EXPECT_GT(b.Time.Year(), 2000);

    // Folder records list the ancestors, then src/ and each directory below it, the empty one too;
    // files get none.
    EXPECT_EQ(PathsOf(run_.folderList),
              Concat(AncestorsOf(src_), {src_, Src("a/"), Src("a/deep/"), Src("empty/")}));
    for (const CFolderInfo& folder : run_.folderList)
        EXPECT_TRUE(folder.Valid) << folder.Path;

    const RunStatistics statistics = run_.Statistics();
    EXPECT_EQ(statistics.totalFiles, 5);
    // 11 bytes are 5 + 1 + 3 + 0 + 2 from b.txt, a-b, z.txt, d and .profile.
    EXPECT_EQ(statistics.totalBytes, 11);
    EXPECT_TRUE(statistics.sourceScanComplete);
    EXPECT_TRUE(run_.accessErrorList.Empty());
    EXPECT_EQ(run_.resultCode, kResultNoError);
    // empty/ is the last directory in sorted order, so it stays current; with src/, a/ and a/deep/
    // it makes the four directory messages counted next.
    EXPECT_EQ(run_.CurrentDirectory(), Src("empty/"));
    // One directory message for each directory entered.
    EXPECT_EQ(listener_.Count(RecordingRunListener::Kind::kDirectory), 4);
}

TEST_F(SourceScannerTest, RecordsTheStreamsOfFolders) {
#ifdef _WIN32
    GTEST_SKIP() << "extended attributes are POSIX's (tests/windows covers the named streams)";
#else
    const std::string dir = tree_.Dir("src/tagged");
    if (setxattr(dir.c_str(), "user.comment", "hello", 5, 0) != 0)
        GTEST_SKIP() << "this file system has no user extended attributes";
    Include(src_);

    Scan();

    const CFolderInfo& folder = run_.folderList[run_.folderList.Find(dir)];
    // The attribute shows up as one stream of the folder, named after it and sized by its value.
    ASSERT_EQ(folder.Streams.size(), 1u);
    EXPECT_EQ(folder.Streams[0].Name, "user.comment");
    EXPECT_EQ(folder.Streams[0].Size, 5u);
#endif
}

TEST_F(SourceScannerTest, HiddenDirectoriesFollowTheSetting) {
    tree_.File("src/.cache/deep/x.txt");
    tree_.File("src/shown.txt");
    const std::string hiddenInclude = tree_.Dir("other/.config");
    tree_.File("other/.config/y.txt");
    Hide(Src(".cache"));
    Hide(hiddenInclude);

    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "shown" : "hidden");
        run_.Reset();
        run_.job.directories.Clear();
        Include(src_);
        Include(hiddenInclude);  // an include directory is skipped too
        // Only the first ScanSettings value differs between passes; the hidden directory, the file
        // deep below it and the file of the hidden include appear exactly when it is true.
        Scan(ScanSettings{show, true, false});

        const bool hasCache = run_.folderList.Find(Src(".cache/")) >= 0;
        const bool hasDeepFile = run_.backupSet.Find(Src(".cache/deep/x.txt")) >= 0;
        const bool hasInclude = run_.backupSet.Find(hiddenInclude + "y.txt") >= 0;
        EXPECT_EQ(hasCache, show);
        EXPECT_EQ(hasDeepFile, show);
        EXPECT_EQ(hasInclude, show);
        EXPECT_GE(run_.backupSet.Find(Src("shown.txt")), 0);
    }
}

TEST_F(SourceScannerTest, SymbolicLinksAreNeverFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and FIFOs made the POSIX way";
#else
    const std::string elsewhere = tree_.Dir("elsewhere");
    tree_.File("elsewhere/secret.txt");
    tree_.File("src/real.txt");
    tree_.Link("src/to_dir", elsewhere);
    tree_.Link("src/to_file", elsewhere + "secret.txt");
    // A dangling link and a link back to src/ would fail or lead back into the scan if followed.
    tree_.Link("src/dangling", tree_.Root() + "nothing");
    tree_.Link("src/loop", src_);
    ASSERT_EQ(mkfifo((Src("pipe")).c_str(), 0644), 0);
    Include(src_);

    for (const bool showReparsePoints : {false, true}) {
        SCOPED_TRACE(showReparsePoints ? "reparse points shown" : "reparse points hidden");
        run_.Reset();
        Scan(ScanSettings{true, true, showReparsePoints});

        // The links are backed up as links; nothing they lead to is.
        EXPECT_EQ(PathsOf(run_.backupSet),
                  (std::vector<std::string>{Src("dangling"), Src("loop"), Src("real.txt"),
                                            Src("to_dir"), Src("to_file")}));
        for (const ENTRY& entry : run_.backupSet) {
            // Only real.txt is a plain file; every link is recorded as kLink, whether it leads to
            // a directory, a file, nothing or src/ itself.
            EXPECT_EQ(entry.Kind,
                      entry.Path.Str().ends_with("real.txt") ? EntryKind::kFile : EntryKind::kLink)
                << entry.Path.Str();
        }
        // No folder record appears for to_dir or loop, so neither was entered.
        EXPECT_EQ(PathsOf(run_.folderList), Concat(AncestorsOf(src_), {src_}));
        EXPECT_TRUE(run_.accessErrorList.Empty());
    }
#endif
}

// A FIFO has nothing a copy could hold: one that the filters select is
// named in the log's notes, and the scan counts no error for it.
TEST_F(SourceScannerTest, SpecialFilesTheFiltersSelectAreNamedInNotes) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX's";
#else
    tree_.File("src/a.txt");
    tree_.File("src/sub/b.txt");
    for (const char* fifo : {"pipe.txt", "pipe.skip", "sub/pipe.txt"})
        ASSERT_EQ(mkfifo(Src(fifo).c_str(), 0644), 0) << fifo;
    run_.job.filters.AddOrReplace(NameFilter("{TXT}", "*.txt"));
    // The name filter becomes the job's default include list, so only .txt names are selected.
    run_.job.defaultIncludeFilters.Insert("{TXT}", false);
    Include(src_);

    Scan();

    EXPECT_EQ(PathsOf(run_.backupSet), (std::vector<std::string>{Src("a.txt"), Src("sub/b.txt")}));
    const std::string note =
        " was not backed up: it is a device, a FIFO or a socket, which holds no content to copy.";
    // The notes come in scan order, src/ before sub/, one per selected FIFO; pipe.skip gets none.
    EXPECT_EQ(run_.logNotes,
              (std::vector<std::string>{Src("pipe.txt") + note, Src("sub/pipe.txt") + note}));
    EXPECT_TRUE(run_.accessErrorList.Empty());
    EXPECT_EQ(run_.resultCode, kResultNoError);
#endif
}

// The files a run leaves out of its scan (its own logs) are asked for with
// the directory as the scan meets it.
TEST_F(SourceScannerTest, FilesTheRunLeavesOutAreNotBackedUp) {
    tree_.File("src/a.txt");
    tree_.File("src/own.log");
    tree_.File("src/sub/own.log");
    std::vector<std::string> asked;
    // Directory and name arrive separately; true leaves the file out, and only src/'s own.log
    // matches, so sub/own.log is still listed.
    run_.sourceFileLeftOut = [&](std::string_view directory, std::string_view name) {
        asked.push_back(std::string(directory) + std::string(name));
        return directory == src_ && name == "own.log";
    };
    Include(src_);

    Scan();

    EXPECT_EQ(PathsOf(run_.backupSet),
              (std::vector<std::string>{Src("a.txt"), Src("sub/own.log")}));
    // Each file is asked about once, in scan order, the left-out one included; directories such as
    // sub/ are not asked about.
    EXPECT_EQ(asked, (std::vector<std::string>{Src("a.txt"), Src("own.log"), Src("sub/own.log")}));
}

// A file system mounted inside the tree is entered only when reparse points
// are shown; a pseudo file system never.
TEST_F(SourceScannerTest, MountedFileSystemsCountAsReparsePoints) {
#ifdef _WIN32
    GTEST_SKIP() << "mounts are POSIX's";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    tree_.File("src/a.txt");
    const std::string ram = tree_.Dir("src/ram");
    const std::string proc = tree_.Dir("src/proc");
    if (mount("tmpfs", ram.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const bool procMounted = mount("proc", proc.c_str(), "proc", 0, nullptr) == 0;
    tree_.File("src/ram/r.txt");
    Include(src_);

    std::vector<std::string> scanned[2];
    for (const bool show : {false, true}) {
        run_.Reset();
        Scan(ScanSettings{true, true, show});
        scanned[show] = PathsOf(run_.backupSet);
        // A mounted proc never gets a folder record in either pass; when the mount was refused,
        // proc is a plain empty directory and does get one.
        EXPECT_EQ(run_.folderList.Find(proc) >= 0, !procMounted);
    }
    if (procMounted)
        umount(proc.c_str());
    umount(ram.c_str());

    EXPECT_EQ(scanned[false], std::vector<std::string>{Src("a.txt")});
    EXPECT_EQ(scanned[true], (std::vector<std::string>{Src("a.txt"), ram + "r.txt"}));
#endif
}

// The user chose the include directory, so a link there is followed
// whatever the reparse setting says; one that leads nowhere is unreadable.
TEST_F(SourceScannerTest, IncludeDirectoryThatIsALinkIsFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links made the POSIX way (Wine makes none)";
#else
    const std::string real = tree_.Dir("real");
    tree_.File("real/inner/a.txt");
    const std::string link = tree_.Link("link", real) + "/";
    Include(link);

    for (const bool showReparsePoints : {false, true}) {
        SCOPED_TRACE(showReparsePoints);
        run_.Reset();
        Scan(ScanSettings{true, true, showReparsePoints});
        EXPECT_EQ(PathsOf(run_.backupSet), std::vector<std::string>{link + "inner/a.txt"});
        const std::ptrdiff_t at = run_.folderList.Find(link);
        ASSERT_GE(at, 0);
        // The record describes the folder behind the link.
        EXPECT_TRUE(run_.folderList[at].Valid);
        // The directory bit comes from the folder the link leads to, not from the link.
        EXPECT_NE(run_.folderList[at].AttributeData.attributes & attr::kDirectory, 0u);
        EXPECT_TRUE(run_.accessErrorList.Empty());
    }

    // Removing the target leaves the link dangling, so the include directory can no longer be
    // read.
    std::filesystem::remove_all(real);
    run_.Reset();
    Scan();
    EXPECT_TRUE(run_.backupSet.Empty());
    EXPECT_GE(run_.accessErrorList.Find(link), 0);
    // The access error is recorded under the link's path and the result code becomes 1.
    EXPECT_EQ(run_.resultCode, 1);
#endif
}

TEST_F(SourceScannerTest, ExcludedDirectoryLeavesNoTrace) {
    tree_.File("src/keep/a.txt");
    tree_.File("src/skip/b.txt");
    const std::string locked = tree_.Dir("src/skip/locked");
    // Mode 0 would make locked/ an access error if the scan went there; no error shows that the
    // excluded directory was not entered.
    chmod(locked.c_str(), 0);
    Include(src_);
    run_.job.directories.AddExclude(Src("skip/"));

    Scan();

    EXPECT_EQ(PathsOf(run_.backupSet), std::vector<std::string>{Src("keep/a.txt")});
    // FindPrefix below 0 means no folder record lies anywhere under skip/.
    EXPECT_LT(run_.folderList.FindPrefix(Src("skip/")), 0);
    EXPECT_TRUE(run_.accessErrorList.Empty());
    EXPECT_EQ(run_.resultCode, kResultNoError);
}

TEST_F(SourceScannerTest, FilterListsFollowTheDirectoryChoices) {
    tree_.File("src/a.txt");
    tree_.File("src/a.log");
    tree_.File("src/own/b.txt");
    tree_.File("src/own/b.log");
    tree_.File("src/own/same/c.txt");
    tree_.File("src/own/same/c.log");
    tree_.File("src/own/reset/d.txt");
    tree_.File("src/own/reset/d.log");
    tree_.File("src/own/plain/e.txt");
    tree_.File("src/own/plain/e.log");
    CBackupJob& job = run_.job;
    job.filters.AddOrReplace(NameFilter("{TXT}", "*.txt"));
    job.filters.AddOrReplace(NameFilter("{LOG}", "*.log"));
    job.defaultIncludeFilters.Insert("{TXT}", false);
    // Walk: src/ uses the default {TXT} (a.txt); own/ has its own {LOG} (b.log); own/same/ copies
    // own/ (c.log); own/reset/ goes back to the default (d.txt); own/plain/ has no record and
    // keeps its parent's {LOG} (e.log).
    DIRFILTER own;
    own.FilterSelect = DIRFILTER::kOwnLists;
    own.IncludeFilters.Insert("{LOG}", false);
    job.dirFilters.Set(Src("own/"), own);
    DIRFILTER same;
    same.FilterSelect = DIRFILTER::kSameAsParent;
    job.dirFilters.Set(Src("own/same/"), same);
    DIRFILTER reset;
    reset.FilterSelect = DIRFILTER::kJobDefault;
    job.dirFilters.Set(Src("own/reset/"), reset);
    Include(src_);

    Scan();

    EXPECT_EQ(PathsOf(run_.backupSet),
              (std::vector<std::string>{Src("a.txt"), Src("own/b.log"), Src("own/plain/e.log"),
                                        Src("own/reset/d.txt"), Src("own/same/c.log")}));
    EXPECT_EQ(run_.Statistics().totalFiles, 5);

    // An include directory takes its lists from the nearest record on its
    // way up; a record other than "own lists" means the job's defaults.
    run_.Reset();
    job.directories.Clear();
    Include(Src("own/plain/"));
    Include(Src("own/same/"));
    // own/plain/'s nearest record is own/ with its own lists, giving e.log; own/same/'s nearest is
    // its own kSameAsParent record, which is not own lists, so the job default gives c.txt.
    Scan();
    EXPECT_EQ(PathsOf(run_.backupSet),
              (std::vector<std::string>{Src("own/plain/e.log"), Src("own/same/c.txt")}));
}

TEST_F(SourceScannerTest, MissingIncludeDirectoryIsAnAccessError) {
    tree_.File("src/a.txt");
    const std::string missing = tree_.Root() + test::NativePath("unplugged/");
    Include(missing);
    Include(src_);
    // Listed twice: scanned twice, recorded once, the directory message not
    // repeated for a directory that is current already.
    run_.job.directories.AddInclude(src_, true);

    Scan();

    // Only the missing directory is an error; src/, scanned twice, adds none.
    ASSERT_EQ(run_.accessErrorList.Size(), 1);
    EXPECT_EQ(run_.accessErrorList[0].Path, missing);
#ifdef _WIN32
    EXPECT_TRUE(run_.accessErrorList[0].Result == err::kPathNotFound ||
                run_.accessErrorList[0].Result == err::kFileNotFound)
        << run_.accessErrorList[0].Result;
#else
    EXPECT_EQ(run_.accessErrorList[0].Result, ENOENT);
#endif
    const std::ptrdiff_t folder = run_.folderList.Find(missing);
    ASSERT_GE(folder, 0);
    EXPECT_FALSE(run_.folderList[folder].Valid);
    EXPECT_EQ(PathsOf(run_.backupSet), std::vector<std::string>{Src("a.txt")});
    EXPECT_EQ(run_.resultCode, kResultErrors);
    EXPECT_TRUE(run_.Statistics().sourceScanComplete);
    // Two messages: one for the missing directory, one for src/; the second pass over src/ sends
    // none, as src/ is current already.
    EXPECT_EQ(listener_.Count(RecordingRunListener::Kind::kDirectory), 2);
}

#ifndef _WIN32
// Runs `body` in a child process without privileges (user and group
// nobody) when this process runs as root, so that permissions apply; else
// in this process. Returns what `body` returned, or nothing when the child
// could not drop its privileges.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
    if (geteuid() != 0)
        return body();
    // The child's result comes back through this pipe, since the scan's changes stay in the
    // child's memory.
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        constexpr uid_t kNobody = 65534;
        // "!" stands for a child that could not drop its privileges.
        std::string out = "!";
        // Supplementary groups and the group are dropped before the user: once the user id is no
        // longer root the others could not be changed.
        if (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
            setresuid(kNobody, kNobody, kNobody) == 0) {
            out = body();
        }
        const ssize_t written = write(fds[1], out.data(), out.size());
        // _exit ends the child at once, without exit handlers or static destructors, so the forked
        // copy of the test does not run on.
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    // The parent closes its write end so read sees end of file once the child's end is closed.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A failed fork, a child that kept its privileges, or one that did not exit with 0 yields
    // nothing.
    if (child < 0 || out == "!" || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

#endif

TEST_F(SourceScannerTest, UnreadableDirectoriesAreAccessErrors) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits and processes without privileges are POSIX's";
#else
    tree_.File("src/a.txt");
    tree_.File("src/locked/hidden.txt");
    tree_.File("src/listonly/f.txt");
    tree_.Dir("src/listonly/d");
    tree_.File("src/z.txt");
    // Mode 0: locked/ can be neither listed nor entered.
    chmod((Src("locked")).c_str(), 0);
    chmod((Src("listonly")).c_str(), 0444);  // may be read, not searched
    Include(src_);

    // The report packs result code, completeness, errors, files and whether locked/ has a record
    // into one string, since the scan may run in a child.
    const std::optional<std::string> report = RunUnprivileged([&] {
        Scan();
        std::ostringstream out;
        out << run_.resultCode << "|" << run_.Statistics().sourceScanComplete << "|";
        for (const ENTRY& entry : run_.accessErrorList)
            out << entry.Path.substr(src_.size()) << "=" << entry.Result << ";";
        out << "|";
        for (const ENTRY& entry : run_.backupSet)
            out << entry.Path.substr(src_.size()) << ";";
        out << "|" << (run_.folderList.Find(Src("locked/")) >= 0);
        return out.str();
    });
    if (!report)
        GTEST_SKIP() << "could not run the scan without privileges";

    std::ostringstream expected;
    // Expected: errors for the entries inside listonly/, which can be listed but whose entries
    // cannot be reached, and one for locked/ itself; a.txt and z.txt are still listed, the scan
    // still counts as complete, and locked/ keeps its folder record.
    expected << kResultErrors << "|1|"
             << "listonly/d/=" << EACCES << ";listonly/f.txt=" << EACCES << ";locked/=" << EACCES
             << ";|a.txt;z.txt;|1";
    EXPECT_EQ(*report, expected.str());
#endif
}

// A listener that acts on the first directory change, from inside the
// scan, as the window's buttons would.
class ActingListener : public RecordingRunListener {
public:
    explicit ActingListener(std::function<void()> action) : action_(std::move(action)) {}
    void DirectoryChanged() override {
        // The change is recorded first, so Count includes the one that triggers the action.
        RecordingRunListener::DirectoryChanged();
        if (action_) {
            action_();
            action_ = nullptr;
        }
    }

private:
    std::function<void()> action_;
};

TEST_F(SourceScannerTest, StopEndsTheScanIncomplete) {
    tree_.File("src/a.txt");
    tree_.File("src/sub/b.txt");
    const std::string second = tree_.Dir("zz_second");  // scanned after src/
    tree_.File("zz_second/c.txt");
    Include(src_);
    Include(second);
    // stop is set at the first directory change, the one for src/.
    ActingListener stopper([this] { run_.stop = true; });
    run_.listener = &stopper;

    Scan();

    // The stop takes effect before any file, a.txt included, is listed.
    EXPECT_TRUE(run_.backupSet.Empty());
    EXPECT_EQ(run_.Statistics().totalFiles, 0);
    EXPECT_FALSE(run_.Statistics().sourceScanComplete);
    EXPECT_EQ(stopper.Count(RecordingRunListener::Kind::kDirectory), 1);
    // The second include directory is never reached, so it has no folder record.
    EXPECT_LT(run_.folderList.Find(second), 0);
}

TEST_F(SourceScannerTest, PauseHoldsTheScanBeforeTheNextItem) {
    tree_.File("src/a.txt");
    tree_.File("src/sub/b.txt");
    Include(src_);
    std::mutex mutex;
    std::condition_variable signal;
    bool pausedInScan = false;
    ActingListener pauser([&] {
        run_.paused = true;
        std::lock_guard lock(mutex);
        pausedInScan = true;
        signal.notify_all();
    });
    run_.listener = &pauser;

    // The scan runs on its own thread because it blocks while paused.
    std::thread worker([this] { Scan(); });
    {
        std::unique_lock lock(mutex);
        // Waits until the pause has been set from inside the scan.
        signal.wait(lock, [&] { return pausedInScan; });
    }
    // The scan waits before its first item for as long as the pause lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms no file has been counted and no second directory entered.
    EXPECT_EQ(run_.Statistics().totalFiles, 0);
    EXPECT_EQ(pauser.Count(RecordingRunListener::Kind::kDirectory), 1);
    run_.paused = false;
    worker.join();

    EXPECT_EQ(run_.Statistics().totalFiles, 2);
    EXPECT_TRUE(run_.Statistics().sourceScanComplete);
}

}  // namespace
}  // namespace vm
