// End-to-end runs of the real vaultmoor-cli on compressed jobs: Zip and 7z
// archives written by the real 7-Zip program, checked with 7-Zip itself.

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "job/backup_job.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kPassword = "Sesame42pw";
// Result codes in the logs.
constexpr const char* kArchiveAborted = "536871167";
constexpr const char* kArchiveFatalError = "536870914";

// --- 7-Zip as the tests' witness ---------------------------------------------

struct Output {
    int exitCode = -1;
    std::string text;
};

// Runs 7-Zip with `arguments` (each already quoted for the shell).
Output SevenZip(const std::string& arguments) {
    Output output;
    const std::string command = "7zz " + arguments + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.text.append(buffer, got);
    const int status = pclose(pipe);
    output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string PasswordSwitch(const std::string& password) {
    // A password nobody uses opens archives without any.
    return "-p" + Quoted(password.empty() ? "none" : password);
}

struct Member {
    bool encrypted = false;
    std::string content;
};

// What 7-Zip finds in an archive.
struct Archive {
    bool opened = false;
    bool solid = false;
    std::map<std::string, Member> members;
};

Archive ReadArchive(const std::string& path, const std::string& password,
                    const std::string& scratch) {
    Archive archive;
    const Output listing = SevenZip("l -slt " + PasswordSwitch(password) + " " + Quoted(path));
    if (listing.exitCode != 0)
        return archive;
    archive.opened = true;
    archive.solid = listing.text.find("\nSolid = +") != std::string::npos;
    const size_t entries = listing.text.find("\n----------\n");
    std::istringstream lines(listing.text.substr(entries == std::string::npos ? 0 : entries));
    std::string line;
    std::string name;
    while (std::getline(lines, line)) {
        if (line.starts_with("Path = "))
            name = line.substr(7);
        else if (line == "Encrypted = +")
            archive.members[name].encrypted = true;
        else if (line.starts_with("Size = "))
            archive.members[name];
    }
    std::filesystem::remove_all(scratch);
    const Output extracted =
        SevenZip("x -y " + PasswordSwitch(password) + " -o" + Quoted(scratch) + " " + Quoted(path));
    EXPECT_EQ(extracted.exitCode, 0) << extracted.text;
    for (auto& [member, info] : archive.members)
        info.content = ReadFile(scratch + "/" + member);
    return archive;
}

// --- The job and its tree ----------------------------------------------------

enum class Encryption { kNone, kZipCrypto, kAes, kAesHeaders };

struct CompressedCase {
    const char* name;
    int format;
    int granularity;  // 0: no directory level
    bool solid;
    Encryption encryption;
};

void PrintTo(const CompressedCase& c, std::ostream* out) {
    *out << c.name;
}

const CompressedCase kCases[] = {
    {"ZipPlain", CBackupJob::kFormatZip, 0, false, Encryption::kNone},
    {"ZipLevel1ZipCrypto", CBackupJob::kFormatZip, 1, false, Encryption::kZipCrypto},
    {"ZipLevel2Aes", CBackupJob::kFormatZip, 2, false, Encryption::kAes},
    {"SevenZipSolidHeaders", CBackupJob::kFormat7z, 0, true, Encryption::kAesHeaders},
    {"SevenZipLevel1", CBackupJob::kFormat7z, 1, false, Encryption::kNone},
    {"SevenZipLevel2SolidAes", CBackupJob::kFormat7z, 2, true, Encryption::kAes},
};

// Archive (relative to the target, without extension) -> member names.
using Layout = std::map<std::string, std::set<std::string>>;

// Where a file below src/ goes in the layout below the common root (src/):
// without a directory level into its directory's "-Files-" archive; with
// level g a file at least g levels deep into the archive named after its
// first g levels, under its path below the first g - 1 levels; a file less
// deep into its directory's "-Files-" archive under its name.
std::pair<std::string, std::string> PlaceOf(int granularity, const std::string& relative) {
    const size_t slash = relative.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
    const std::string name = relative.substr(dir.size());
    const auto depth = static_cast<int>(std::count(relative.begin(), relative.end(), '/'));
    if (granularity == 0 || depth < granularity)
        return {dir + "-Files-", name};
    size_t end = 0;
    size_t base = 0;
    for (int level = 0; level < granularity; ++level) {
        base = end;
        end = relative.find('/', end) + 1;
    }
    return {relative.substr(0, end - 1), relative.substr(base)};
}

class CompressedRunTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.compressionEnable = true;
        job_.compressionLevel = 1;
    }

    void Configure(const CompressedCase& c) {
        job_.compressionFormat = c.format;
        job_.granularityEnable = c.granularity > 0;
        job_.granularity = c.granularity > 0 ? c.granularity : 1;
        job_.solidArchive = c.solid;
        job_.encryptArchive = c.encryption != Encryption::kNone;
        job_.archivePassword = job_.encryptArchive ? kPassword : "";
        job_.encryptionMethod =
            c.encryption == Encryption::kZipCrypto ? CBackupJob::kZipCrypto : CBackupJob::kAes256;
        job_.encryptHeaders = c.encryption == Encryption::kAesHeaders;
    }

    std::string Extension() const {
        return job_.compressionFormat == CBackupJob::kFormat7z ? ".7z" : ".zip";
    }

    // The run's log, named in the program's output.
    static LogFile LogOf(const CliResult& result) {
        const size_t at = result.out.find("Log file: ");
        EXPECT_NE(at, std::string::npos) << result.out << result.err;
        if (at == std::string::npos)
            return {};
        const size_t end = result.out.find('\n', at);
        return ReadLog(result.out.substr(at + 10, end - at - 10));
    }

    CliResult RunOk(const std::vector<std::string>& args) {
        CliResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err << LogOf(result).bytes;
        return result;
    }

    // The archive files in the target, relative, without extension.
    std::set<std::string> ArchiveFiles() const {
        std::set<std::string> archives;
        for (const std::string& path : ListTree(dst_)) {
            if (path.ends_with(Extension()))
                archives.insert(path.substr(0, path.size() - Extension().size()));
        }
        return archives;
    }

    // Checks that the target holds exactly the archives for `files` (below
    // src/) with their sources' contents, encrypted as the job says.
    void ExpectArchivesHold(const std::vector<std::string>& files) {
        Layout expected;
        for (const std::string& file : files) {
            const auto [archive, member] = PlaceOf(GetGranularity(), file);
            expected[archive].insert(member);
        }
        std::set<std::string> expectedFiles;
        for (const auto& [archive, members] : expected)
            expectedFiles.insert(archive);
        EXPECT_EQ(ArchiveFiles(), expectedFiles);

        const bool sevenZip = job_.compressionFormat == CBackupJob::kFormat7z;
        for (const auto& [archive, members] : expected) {
            const std::string path = dst_ + archive + Extension();
            const Archive found = ReadArchive(path, job_.archivePassword, tree_.Root() + "x");
            ASSERT_TRUE(found.opened) << path;
            std::set<std::string> names;
            for (const auto& [name, member] : found.members) {
                names.insert(name);
                const std::string source = ReadFile(src_ + Below(archive, name));
                EXPECT_EQ(member.content, source) << path << ": " << name;
                // 7-Zip leaves empty files in 7z archives unencrypted.
                const bool encrypted = job_.encryptArchive && !(sevenZip && source.empty());
                EXPECT_EQ(member.encrypted, encrypted) << path << ": " << name;
            }
            EXPECT_EQ(names, members) << path;
            if (sevenZip && members.size() > 2) {
                EXPECT_EQ(found.solid, job_.solidArchive) << path;
            }
            if (job_.encryptHeaders) {
                EXPECT_NE(SevenZip("l -pwrong " + Quoted(path)).exitCode, 0)
                    << "file names readable without the password: " << path;
            }
        }
    }

    // The path below src/ of a member of an archive: member names begin
    // in the directory that holds the archive.
    static std::string Below(const std::string& archive, const std::string& member) {
        const size_t slash = archive.rfind('/');
        return (slash == std::string::npos ? "" : archive.substr(0, slash + 1)) + member;
    }

    int GetGranularity() const { return job_.granularityEnable ? job_.granularity : 0; }

    // Modification time and inode of every archive, to tell rewritten ones.
    std::map<std::string, std::pair<long, ino_t>> Stamps() const {
        std::map<std::string, std::pair<long, ino_t>> stamps;
        for (const std::string& archive : ArchiveFiles()) {
            const struct stat info = StatOf(dst_ + archive + Extension());
            stamps[archive] = {info.st_mtim.tv_sec * 1000000000L + info.st_mtim.tv_nsec,
                               info.st_ino};
        }
        return stamps;
    }

    // A tree with files in the source directory itself, one and two levels
    // below it, an empty file and one whose time has an odd second.
    std::vector<std::string> WriteTree() {
        Source("a.txt", "alpha");
        Source("empty.txt", "");
        Source("odd.txt", "odd seconds", kSourceTime + 1);
        Source("sub/b.txt", "bravo");
        Source("sub/deep/c.txt", std::string(50000, 'c') + "charlie");
        return {"a.txt", "empty.txt", "odd.txt", "sub/b.txt", "sub/deep/c.txt"};
    }
};

// --- Backup and cleanup in every kind of archive ------------------------------

class CompressedCaseTest : public CompressedRunTest,
                           public ::testing::WithParamInterface<CompressedCase> {};

TEST_P(CompressedCaseTest, PacksUpdatesAndCleansUpArchives) {
    Configure(GetParam());
    std::vector<std::string> files = WriteTree();

    const LogFile first = LogOf(RunOk({"-b"}));
    EXPECT_EQ(Value(first, "BackupSummary", "CopiedFiles"), "5");
    ExpectArchivesHold(files);

    // Nothing changed: nothing is packed and no archive is rewritten.
    const auto before = Stamps();
    const LogFile second = LogOf(RunOk({"-b"}));
    EXPECT_EQ(Value(second, "BackupSummary", "FilesToCopy"), "0");
    EXPECT_EQ(Stamps(), before);

    // A changed file is packed again, into its own archive only.
    Source("sub/b.txt", "bravo, changed", kSourceTime + 100);
    const LogFile third = LogOf(RunOk({"-b"}));
    const auto actions = EntriesBySource(third, "BackupActions");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions.begin()->first, src_ + "sub/b.txt");
    EXPECT_EQ(actions.begin()->second.at("TargetState"), "2");
    EXPECT_EQ(actions.begin()->second.at("BackupResult"), "0");
    EXPECT_EQ(actions.begin()->second.at("Target"),
              dst_ + PlaceOf(GetGranularity(), "sub/b.txt").first + Extension());
    ExpectArchivesHold(files);
    const auto after = Stamps();
    for (const auto& [archive, stamp] : after) {
        if (archive != PlaceOf(GetGranularity(), "sub/b.txt").first) {
            EXPECT_EQ(stamp, before.at(archive)) << archive;
        }
    }

    // A cleanup-only run removes the members whose sources are gone (and an
    // archive whose whole directory is gone) and keeps everything else.
    std::filesystem::remove(src_ + "a.txt");
    std::filesystem::remove_all(src_ + "sub/deep");
    const LogFile cleanup = LogOf(RunOk({"-c"}));
    const auto deleted = EntriesBySource(cleanup, "CleanupActions");
    EXPECT_TRUE(deleted.contains(src_ + "a.txt"));
    EXPECT_TRUE(SectionLines(cleanup, "CleanupErrors").empty());
    files = {"empty.txt", "odd.txt", "sub/b.txt"};
    ExpectArchivesHold(files);
}

INSTANTIATE_TEST_SUITE_P(Archives, CompressedCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Archive-specific rules -------------------------------------------------

TEST_F(CompressedRunTest, ZipMemberWithTwoSecondTimeIsUpToDate) {
    Configure({"", CBackupJob::kFormatZip, 0, false, Encryption::kNone});
    Source("odd.txt", "odd", kSourceTime + 1);
    // Another program's archive that keeps only the 2-second time, cut down
    // to the even second before the source's.
    const std::string other = tree_.Dir("other");
    WriteFile(other + "odd.txt", "odd");
    SetTime(other + "odd.txt", kSourceTime);
    ASSERT_EQ(
        SevenZip("a -tzip -mtp=2 " + Quoted(dst_ + "-Files-.zip") + " " + Quoted(other + "odd.txt"))
            .exitCode,
        0);

    const LogFile log = LogOf(RunOk({"-b"}));
    EXPECT_EQ(Value(log, "BackupSummary", "FilesToCopy"), "0");
}

TEST_F(CompressedRunTest, TurningOnHeaderEncryptionRewritesAnUnchangedArchive) {
    Configure({"", CBackupJob::kFormat7z, 0, false, Encryption::kAes});
    Source("a.txt", "alpha");
    RunOk({"-b"});
    const std::string archive = dst_ + "-Files-.7z";
    ASSERT_EQ(SevenZip("l -pwrong " + Quoted(archive)).exitCode, 0);

    job_.encryptHeaders = true;
    const LogFile log = LogOf(RunOk({"-b"}));
    EXPECT_EQ(Value(log, "BackupSummary", "FilesToCopy"), "0");
    EXPECT_NE(SevenZip("l -pwrong " + Quoted(archive)).exitCode, 0);
    ExpectArchivesHold({"a.txt"});

    // Once rewritten, the archive stays as it is.
    const auto before = Stamps();
    RunOk({"-b"});
    EXPECT_EQ(Stamps(), before);
}

TEST_F(CompressedRunTest, RebuildArchivesPacksEveryFileAgain) {
    Configure({"", CBackupJob::kFormatZip, 1, false, Encryption::kNone});
    const std::vector<std::string> files = WriteTree();
    RunOk({"-b"});
    const LogFile log = LogOf(RunOk({"-b", "--rebuild-archives"}));
    EXPECT_EQ(Value(log, "BackupSummary", "CopiedFiles"), "5");
    for (const auto& [source, entry] : EntriesBySource(log, "BackupActions"))
        EXPECT_EQ(entry.at("TargetState"), "2") << source;
    ExpectArchivesHold(files);
}

TEST_F(CompressedRunTest, WrongPasswordFailsTheListingAndRebuildsTheArchive) {
    Configure({"", CBackupJob::kFormat7z, 0, false, Encryption::kAesHeaders});
    Source("a.txt", "alpha");
    Source("b.txt", "bravo");
    RunOk({"-b"});

    job_.archivePassword = "NotTheRightOne";
    const CliResult result = Run({"-b"});
    EXPECT_EQ(result.exitCode, kResultNoError);
    const LogFile log = LogOf(result);
    // The members could not be listed, so every file counts as missing;
    // 7-Zip cannot open the archive with this password, so a new archive
    // of every file takes its place.
    EXPECT_TRUE(SectionLines(log, "BackupErrors").empty());
    const auto actions = EntriesBySource(log, "BackupActions");
    ASSERT_EQ(actions.size(), 2u);
    for (const auto& [source, entry] : actions) {
        EXPECT_EQ(entry.at("TargetState"), "1") << source;
        EXPECT_EQ(entry.at("BackupResult"), "0") << source;
    }
    ExpectArchivesHold({"a.txt", "b.txt"});
}

TEST_F(CompressedRunTest, CleanupOnlyRunKeepsTheArchivesOfAnUnchangedTree) {
    Configure({"", CBackupJob::kFormat7z, 2, false, Encryption::kAesHeaders});
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    const std::vector<std::string> files = WriteTree();
    RunOk({"-b"});
    const auto before = Stamps();

    const LogFile log = LogOf(RunOk({"-c"}));
    EXPECT_EQ(Value(log, "CleanupSummary", "FilesToDelete"), "0");
    EXPECT_EQ(Stamps(), before);
    ExpectArchivesHold(files);
}

// --- A stopped run, and the password kept off command lines --------------------

// True when the command line of some process on the machine holds `text`;
// `sevenZipPacking` tells whether a 7-Zip add command is running.
bool CommandLineHolds(const std::string& text, bool& sevenZipPacking) {
    bool found = false;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string line = ReadFile(std::string("/proc/") + entry->d_name + "/cmdline");
        if (line.find(text) != std::string::npos)
            found = true;
        if (line.starts_with(std::string("7zz\0a\0", 6)) ||
            line.find(std::string("/7zz\0a\0", 7)) != std::string::npos)
            sevenZipPacking = true;
    }
    closedir(proc);
    return found;
}

TEST_F(CompressedRunTest, StoppedAddReportsAbortedAndKeepsThePasswordOffCommandLines) {
    Configure({"", CBackupJob::kFormat7z, 0, false, Encryption::kAesHeaders});
    // A password of this test alone: other tests running meanwhile pass
    // theirs to 7-Zip on its command line to read their archives.
    const std::string password = "Stopped-" + std::to_string(::getpid()) + "-pw";
    job_.archivePassword = password;
    job_.compressionLevel = 9;
    job_.logFormat = CBackupJob::kLogHumanReadable;
    Source("big.bin", IncompressibleBytes(12 * 1024 * 1024));
    Source("small.txt", "small");

    ASSERT_TRUE(job_.Save(jobPath_, false));
    CliProcess process({"-b", jobPath_}, Environment());
    ASSERT_TRUE(process.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool packing = false;
    int scansWhilePacking = 0;
    while (scansWhilePacking < 20 && std::chrono::steady_clock::now() < deadline) {
        bool now = false;
        EXPECT_FALSE(CommandLineHolds(password, now)) << "the password is on a command line";
        packing = packing || now;
        if (now)
            ++scansWhilePacking;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(packing) << "7-Zip was never seen packing";
    process.Signal(SIGINT);
    const CliResult result = process.Finish();
    EXPECT_EQ(result.exitCode, kResultAborted) << result.out << result.err;

    const LogFile log = LogOf(result);
    int aborted = 0;
    for (const std::string& line : log.lines) {
        if (line.starts_with("Backup result: ")) {
            EXPECT_EQ(line,
                      std::string("Backup result: ") + kArchiveAborted + " (Aborted by user)");
        }
        if (line.find("(Aborted by user)") != std::string::npos)
            ++aborted;
    }
    EXPECT_EQ(aborted, 2) << log.bytes;
    // The add was broken off: no archive, and no half-written one.
    EXPECT_TRUE(ArchiveFiles().empty());
}

}  // namespace
}  // namespace vm::test
