/*
 * Exercises CFile in a temporary directory that each test gets fresh from mkdtemp and loses in
 * TearDown. It checks both the results and the errno that LastError reports. Plain open, read,
 * write and seek come first. Then comes OpenReplace: its new content must stay in a dot-named
 * temporary file until Commit and disappear on Abort, destruction, a failed write or
 * move-assignment, while the old file's mode, its owner under root, and any symbolic link in its
 * path are kept. The helpers WriteFile, ReadFile, Tree and ModeOf use the standard library or the
 * system directly, so no check relies on CFile itself. The last tests cover creating a new name
 * inside an open CDirectoryHandle and reading the start of regular files only.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/file_system.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be a writable copy. A
        // null result fails SetUp, and the test body does not run.
        std::string pattern = (fs::temp_directory_path() / "vm_file_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // remove_all takes away whatever a test left, including temporary files of unfinished
    // replacements, so each test starts from an empty directory.
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string WriteFile(const std::string& name, std::string_view bytes) const {
        const std::string path = PathOf(name);
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are on disk when the path is returned. Binary mode keeps newlines untranslated.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
        return path;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Iterating the stream buffer to its end yields the raw bytes; a missing file gives an
        // empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every name below the test directory, sorted.
    std::vector<std::string> Tree() const {
        std::vector<std::string> names;
        // Paths are made relative to dir_, so a temporary file beside a target shows up as a bare
        // dot-prefixed name. Symbolic links are listed but not descended into.
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            names.push_back(entry.path().lexically_relative(dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops
        // the file-type bits, so the value compares directly with chmod modes.
        return info.st_mode & 07777;
    }

    fs::path dir_;
};

TEST_F(FileTest, PlainWriteCreatesOrTruncatesAndReadsBack) {
    // The old content exists so that OpenWrite meets an existing file instead of creating one.
    const std::string path = WriteFile("log.txt", "older and longer content");
    CFile file;
    ASSERT_TRUE(file.OpenWrite(path));
    const std::string big(300000, 'x');
    for (std::string_view line : {std::string_view("first\n"), std::string_view(big)})
        EXPECT_TRUE(file.Write(line));
    // Position counts every byte written: 6 from "first\n" plus the 300000 of the long line.
    EXPECT_EQ(file.Position(), 6 + 300000);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(path), "first\n" + big);

    ASSERT_TRUE(file.OpenRead(path));
    EXPECT_EQ(file.Length(), 6 + 300000);
    std::string buffer(8, '\0');
    ASSERT_TRUE(file.Seek(3));
    EXPECT_EQ(file.Read(buffer.data(), 5), 5);
    // Offset 3 of "first\n" is the 's', so five bytes give "st\n" plus the first two 'x' of the
    // long line.
    EXPECT_EQ(buffer.substr(0, 5), "st\nxx");
    // Fewer bytes only at the end, then none.
    ASSERT_TRUE(file.Seek(file.Length() - 2));
    EXPECT_EQ(file.Read(buffer.data(), buffer.size()), 2);
    EXPECT_EQ(file.Read(buffer.data(), buffer.size()), 0);
    // Reaching the end is not an error: LastError stays 0 after the empty read.
    EXPECT_EQ(file.LastError(), 0);
    EXPECT_FALSE(file.Write("read only"));
    // A file opened by OpenRead refuses writes, and the refusal is reported as EBADF.
    EXPECT_EQ(file.LastError(), EBADF);
}

TEST_F(FileTest, FailuresReportTheSystemError) {
    CFile file;
    EXPECT_FALSE(file.OpenRead(PathOf("missing")));
    EXPECT_EQ(file.LastError(), ENOENT);
    // A missing parent directory also gives ENOENT, so OpenWrite is expected not to create
    // directories.
    EXPECT_FALSE(file.OpenWrite(PathOf("no/dir.txt")));
    EXPECT_EQ(file.LastError(), ENOENT);

    const std::function<bool(CFile&)> operations[] = {
        [](CFile& f) {
            char byte;
            // Read returns a negative count on error, so comparing with zero maps it to the same
            // bool that Write and Seek return.
            return f.Read(&byte, 1) >= 0;
        },
        [](CFile& f) { return f.Write("x"); },
        [](CFile& f) { return f.Seek(0); },
    };
    // Each operation runs on a fresh, never-opened CFile, so no failure carries state into the
    // next. Every one must fail with EBADF and leave Position and Length at -1, while Close on
    // such a file still succeeds.
    for (const auto& operation : operations) {
        CFile closed;
        EXPECT_FALSE(operation(closed));
        EXPECT_EQ(closed.LastError(), EBADF);
        EXPECT_EQ(closed.Position(), -1);
        EXPECT_EQ(closed.Length(), -1);
        EXPECT_TRUE(closed.Close());
    }
}

TEST_F(FileTest, ReplaceShowsTheNewContentOnlyAfterCommit) {
    // The longest name the file system takes still gets a temporary file.
    for (const std::string& name : {std::string("job.vmj"), std::string(255, 'n')}) {
        SCOPED_TRACE(name.size());
        const std::string path = WriteFile(name, "old");
        CFile file;
        ASSERT_TRUE(file.OpenReplace(path)) << file.LastError();
        ASSERT_TRUE(file.Write("new content"));
        // Before Commit the target still holds its old bytes; the new ones exist only in the
        // temporary file.
        EXPECT_EQ(ReadFile(path), "old");
        const std::vector<std::string> during = Tree();
        ASSERT_EQ(during.size(), 2u);
        // Tree is sorted and '.' sorts before both names used here, so the temporary file is the
        // first entry. Only the first 200 characters of the name are checked, since a 255-byte
        // name leaves no room for a dot and a suffix.
        EXPECT_TRUE(during[0].starts_with("." + name.substr(0, 200))) << during[0];
        // Nobody else reads the unfinished file.
        EXPECT_EQ(ModeOf(PathOf(during[0])), 0600u);

        EXPECT_TRUE(file.Commit());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadFile(path), "new content");
        // After Commit only the target remains, with no temporary file beside it.
        EXPECT_EQ(Tree(), std::vector<std::string>{name});
        // Removing the file lets the next pass start again from a single old file.
        fs::remove(path);
    }
}

// Writes far beyond what the process may write into a file, as a full disk
// would refuse it.
bool WriteBeyondFileSizeLimit(CFile& file) {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limited = old;
    // Only the soft limit is lowered, to 4096 bytes, so the 64 KiB written below cannot fit and
    // the old limit can be set back afterwards.
    limited.rlim_cur = 4096;
    // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with EFBIG instead of ending the
    // process.
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool written = file.Write(std::string(64 * 1024, 'x'));
    // The old limit and handler are restored before returning, so later tests write normally.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    return written;
}

TEST_F(FileTest, ReplaceLeavesTheOldFileWhenItDoesNotCommit) {
    const struct {
        const char* name;
        std::function<void(CFile&)> end;
        int error;
    } cases[] = {
        {"abort", [](CFile& f) { f.Abort(); }, 0},
        {"destructor", [](CFile& f) { CFile gone = std::move(f); }, 0},
        {"failed write",
         [](CFile& f) {
             EXPECT_FALSE(WriteBeyondFileSizeLimit(f));
             EXPECT_FALSE(f.Commit());
         },
         EFBIG},
    };
    const std::string path = WriteFile("settings.ini", "old");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        ASSERT_TRUE(file.OpenReplace(path));
        ASSERT_TRUE(file.Write("partial"));
        c.end(file);
        EXPECT_FALSE(file.IsOpen());
        // Abort and destruction end without an error, while the failed write keeps EFBIG through
        // the refused Commit.
        EXPECT_EQ(file.LastError(), c.error);
        EXPECT_EQ(ReadFile(path), "old");
        // No temporary file is left beside settings.ini in any case.
        EXPECT_EQ(Tree(), std::vector<std::string>{"settings.ini"});
        // Nothing is left for a later Close to commit.
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(ReadFile(path), "old");
    }
}

TEST_F(FileTest, MoveHandsOverTheReplacement) {
    const std::string first = WriteFile("first", "old 1");
    const std::string second = WriteFile("second", "old 2");
    CFile a;
    ASSERT_TRUE(a.OpenReplace(first));
    CFile b(std::move(a));
    // The moved-from object no longer holds the file; only b can finish the replacement.
    EXPECT_FALSE(a.IsOpen());
    ASSERT_TRUE(b.Write("new 1"));

    CFile c;
    ASSERT_TRUE(c.OpenReplace(second));
    ASSERT_TRUE(c.Write("new 2"));
    // Taking over b's file drops c's own replacement.
    c = std::move(b);
    // Close on an open replacement commits it, unlike Abort or destruction.
    EXPECT_TRUE(c.Close());
    EXPECT_EQ(ReadFile(first), "new 1");
    // The replacement that c dropped never reaches second, and no temporary file of either
    // replacement remains.
    EXPECT_EQ(ReadFile(second), "old 2");
    EXPECT_EQ(Tree(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(FileTest, ReplaceKeepsThePermissionsOfTheOldFile) {
    // 02750 adds the setgid bit, which ModeOf keeps, so special bits must survive the replacement
    // too.
    for (const mode_t mode : {0600, 0640, 0604, 0755, 02750}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const std::string path = WriteFile("job.vmj", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        CFile file;
        ASSERT_TRUE(file.OpenReplace(path));
        ASSERT_TRUE(file.Write("new"));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST_F(FileTest, NewFileGetsTheUmaskPermissions) {
    // The umask is set for each case and restored at the end so other tests are unaffected; 022
    // here only captures the old value.
    const mode_t old = ::umask(022);
    for (const mode_t mask : {022, 077, 0, 027}) {
        SCOPED_TRACE(testing::Message() << std::oct << mask);
        ::umask(mask);
        const std::string path = PathOf("new.ini");
        CFile file;
        ASSERT_TRUE(file.OpenReplace(path));
        ASSERT_TRUE(file.Commit());
        // A new file gets 0666 less the umask (mask 027 gives 0640), not the 0600 of the
        // unfinished temporary file.
        EXPECT_EQ(ModeOf(path), 0666 & ~mask);
        fs::remove(path);
    }
    ::umask(old);
}

TEST_F(FileTest, ReadOnlyFileIsRefusedLikeAPlainWrite) {
    const std::string path = WriteFile("locked.vmj", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CFile replace;
    const bool replaceOpened = replace.OpenReplace(path);
    // Abort runs whether or not the open succeeded, so nothing is left to commit.
    replace.Abort();
    EXPECT_EQ(ReadFile(path), "old");
    CFile plain;
    // Root may write anything; anyone else is refused by both.
    EXPECT_EQ(replaceOpened, plain.OpenWrite(path));
    // Both refusals also report the same errno.
    EXPECT_EQ(replace.LastError(), plain.LastError());
}

TEST_F(FileTest, ReplaceKeepsTheOwnerWhenAllowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    const std::string path = WriteFile("owned.vmj", "old");
    // Owner and group ids other than root's show whether the new file takes them from the old file
    // rather than from the process.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    CFile file;
    ASSERT_TRUE(file.OpenReplace(path));
    ASSERT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

TEST_F(FileTest, ReplaceThroughASymbolicLinkReplacesTheFileItPointsTo) {
    fs::create_directory(dir_ / "sub");
    // Each case lists the links to create in order, the path opened, and the file expected to
    // change. In the chain case, link2 leads to sub/link1, whose relative target real is resolved
    // from sub, so sub/real changes.
    const struct {
        const char* description;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
        std::string written;                                     // the path opened
        std::string target;                                      // the file that changes
        bool targetExists;
    } cases[] = {
        {"relative", {{"link", "real"}}, "link", "real", true},
        {"absolute into another directory",
         {{"link", PathOf("sub/real")}},
         "link",
         "sub/real",
         true},
        {"relative from a sub-directory", {{"sub/link", "../real"}}, "sub/link", "real", true},
        {"chain", {{"link2", "sub/link1"}, {"sub/link1", "real"}}, "link2", "sub/real", true},
        {"dangling", {{"link", "sub/new"}}, "link", "sub/new", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        if (c.targetExists)
            WriteFile(c.target, "old");
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to, dir_ / link);
        const std::vector<std::string> before = Tree();

        CFile file;
        ASSERT_TRUE(file.OpenReplace(PathOf(c.written))) << file.LastError();
        ASSERT_TRUE(file.Write("new"));
        ASSERT_TRUE(file.Commit()) << file.LastError();

        EXPECT_EQ(ReadFile(PathOf(c.target)), "new");
        for (const auto& [link, to] : c.links)
            EXPECT_EQ(fs::read_symlink(dir_ / link), to);
        std::vector<std::string> expected = before;
        // A dangling link makes its target come into being, so the expected tree gains exactly
        // that name.
        if (!c.targetExists) {
            expected.push_back(c.target);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(Tree(), expected);

        // Links and target are removed because later cases reuse names such as link and real.
        for (const auto& [link, to] : c.links)
            fs::remove(dir_ / link);
        fs::remove(dir_ / c.target);
    }
}

TEST_F(FileTest, ReplaceRefusesWhatItCannotReplace) {
    fs::create_directory(dir_ / "folder");
    fs::create_symlink("loop2", dir_ / "loop1");
    fs::create_symlink("loop1", dir_ / "loop2");
    // A directory, a missing parent and a loop of two links each fail with their own errno and
    // must leave this listing unchanged.
    const std::vector<std::string> before = Tree();
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {PathOf("folder"), EISDIR},
        {PathOf("no/such/dir.ini"), ENOENT},
        {PathOf("loop1"), ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        EXPECT_FALSE(file.OpenReplace(c.path));
        EXPECT_EQ(file.LastError(), c.error);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(Tree(), before);
    }
}

// A new file made inside an open directory never comes to be through a
// link that holds its name, and nothing already there is changed.
TEST_F(FileTest, CreateNewAtTakesOnlyAFreeName) {
    const std::string victim = WriteFile("victim.txt", "outside");
    WriteFile("plain.log", "a file");
    fs::create_symlink(victim, dir_ / "link.log");
    fs::create_symlink(dir_ / "absent.txt", dir_ / "dangling.log");
    fs::create_directory(dir_ / "folder.log");
    const std::vector<std::string> before = Tree();
    CDirectoryHandle directory;
    // Open returns 0 on success and an errno value otherwise.
    ASSERT_EQ(directory.Open(dir_.string()), 0);
    // Any existing entry, even a dangling link or a directory, gives EEXIST. An empty name, "..",
    // and a name containing a slash are refused with EINVAL.
    const struct {
        std::string_view name;
        int error;
    } cases[] = {
        {"plain.log", EEXIST},   {"link.log", EEXIST}, {"dangling.log", EEXIST},
        {"folder.log", EEXIST},  {"", EINVAL},         {"..", EINVAL},
        {"sub/new.log", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        EXPECT_FALSE(file.OpenCreateNewAt(directory, c.name));
        EXPECT_EQ(file.LastError(), c.error);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(Tree(), before);
    // The target outside, reached only through link.log, keeps its content.
    EXPECT_EQ(ReadFile(victim), "outside");

    CFile file;
    ASSERT_TRUE(file.OpenCreateNewAt(directory, "new.log"));
    ASSERT_TRUE(file.Write("written"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(PathOf("new.log")), "written");
}

// The start of a file is read only from a regular file itself: never
// through a link, never from a FIFO (without waiting for a writer) or a
// device.
TEST_F(FileTest, FileStartIsReadFromRegularFilesOnly) {
    const std::string plain = WriteFile("plain.log", "0123456789");
    fs::create_symlink(plain, dir_ / "link.log");
    ASSERT_EQ(::mkfifo(PathOf("fifo.log").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.log");
    CDirectoryHandle directory;
    ASSERT_EQ(directory.Open(dir_.string()), 0);
    const struct {
        std::string_view name;
        std::string start;
    } cases[] = {
        {"plain.log", "0123"}, {"link.log", ""},   {"fifo.log", ""},
        {"folder.log", ""},    {"absent.log", ""}, {"../plain.log", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking for 4 bytes of "0123456789" gives "0123"; every other entry, including a link to
        // that same file, gives an empty string.
        EXPECT_EQ(ReadFileStartAt(directory, c.name, 4), c.start);
        // ReadFileStart takes a full path, so only names without a slash are also checked through
        // it.
        if (c.name.find('/') == std::string_view::npos) {
            EXPECT_EQ(ReadFileStart(PathOf(std::string(c.name)), 4), c.start);
        }
    }
    // /dev/zero would yield four bytes if read, so the empty result shows that device files are
    // refused.
    EXPECT_EQ(ReadFileStart("/dev/zero", 4), "");
}

}  // namespace
}  // namespace vm
