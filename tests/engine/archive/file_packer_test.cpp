/*
 * Tests CFilePacker against FakeEngine, which runs nothing: it records each command, reads the
 * list file named by an "@" argument while that file still exists, and answers with a prepared
 * exit code, listing and failures. The fixture points the system's temporary-directory variable at
 * an empty directory of its own, so a test can see that list files are created there and removed
 * again. The tests cover the add and delete command lines, the list file's bytes, how a listing is
 * sorted and merged, per-file results after a command, names that cannot go into a list file, and
 * when an update is needed.
 */
#include "engine/archive/file_packer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/archive_result.h"
#include "support/apps_scoped_env.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Records the commands it is given, with the list file each one names, and
// answers with a prepared exit code, listing and failures.
class FakeEngine : public CArchiveEngine {
public:
    // One recorded command. listFilePath is the "@" argument without its "@", and listFileBytes
    // holds the file's content as it was during the call.
    struct Call {
        std::string currentDirectory;
        std::vector<std::string> arguments;
        std::string password;
        std::string listFilePath;
        std::optional<std::string> listFileBytes;  // unset when it could not be read
    };

    void SetCallback(ArchiveProgressCallback) override {}
    // The list file is read inside the call because the packer removes it once the command
    // returns. The prepared listing is handed on only for an "l" command, while the prepared
    // failures are handed on after every command.
    int CmdExec(const std::string& currentDirectory, const std::vector<std::string>& arguments,
                const std::string& password) override {
        Call call{currentDirectory, arguments, password, {}, {}};
        for (const std::string& argument : arguments) {
            if (argument.starts_with("@")) {
                call.listFilePath = argument.substr(1);
                std::ifstream in(call.listFilePath, std::ios::binary);
                if (in)
                    call.listFileBytes = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        calls.push_back(call);
        // Relies on every command having at least one argument, its verb.
        if (arguments.front() == "l")
            files_ = listing;
        failures_ = failures;
        return exitCode;
    }
    // The getters read the private copies, which the packer empties through ClearFileInfo and
    // ClearFailureInfo; the tests check those copies are empty afterwards.
    bool HasEncryptedHeader() const override { return headersEncrypted; }
    size_t GetNumFiles() const override { return files_.size(); }
    const ArchiveFileInfo& GetFileInfo(size_t index) const override { return files_.at(index); }
    void ClearFileInfo() override { files_.clear(); }
    size_t GetNumFailures() const override { return failures_.size(); }
    const ArchiveFailureInfo& GetFailureInfo(size_t index) const override {
        return failures_.at(index);
    }
    void ClearFailureInfo() override { failures_.clear(); }

    // The script for the next command, set by a test before the packer calls CmdExec.
    int exitCode = 0;
    bool headersEncrypted = false;
    std::vector<ArchiveFileInfo> listing;
    std::vector<ArchiveFailureInfo> failures;
    std::vector<Call> calls;

private:
    // Kept apart from the prepared vectors, so that clearing by the packer does not erase the
    // script and can be checked on its own.
    std::vector<ArchiveFileInfo> files_;
    std::vector<ArchiveFailureInfo> failures_;
};

#ifdef _WIN32
// Base and archive paths in the system's own form; the base ends in a separator. kWorkSwitch is
// "-w" followed by the archive's directory, which every add and delete command is expected to
// carry.
constexpr const char* kBase = "C:\\src\\base\\";
constexpr const char* kArchive = "C:\\target\\dir\\arc.7z";
constexpr const char* kWorkSwitch = "-wC:\\target\\dir\\";
#else
constexpr const char* kBase = "/src/base/";
constexpr const char* kArchive = "/target/dir/arc.7z";
constexpr const char* kWorkSwitch = "-w/target/dir/";
#endif

CDateTime MakeTime(int year, int month, int day, int hour, int minute, int second) {
    CDateTime time;
    time.SetDate(year, month, day);
    time.SetTime(hour, minute, second);
    return time;
}

// A listed member with size 1 and one fixed time unless the caller says otherwise.
ArchiveFileInfo Member(std::string path, std::uint64_t size = 1, bool encrypted = false,
                       bool directory = false) {
    ArchiveFileInfo info;
    info.path = std::move(path);
    info.size = size;
    info.encrypted = encrypted;
    info.directory = directory;
    info.lastWrite = MakeTime(2024, 1, 2, 3, 4, 5);
    return info;
}

// Each test gets an empty temporary directory of its own as the system's
// temporary directory, to see the list files come and go.
class FilePackerTest : public ::testing::Test {
protected:
    // Each test starts from the same archive path. engine_ is declared before packer_, so it is
    // built first and destroyed last.
    void SetUp() override { packer_.SetArchive(kArchive); }

    // True only while no list file is left in the test's temporary directory.
    bool TempDirEmpty() const { return fs::is_empty(temp_.Path()); }

    // Lists the archive with the given members and marks those named.
    void ListAndMark(std::vector<ArchiveFileInfo> members, const std::vector<std::string>& marked) {
        // Marks come from FindEntry indexes into the packer's sorted listing. Recorded calls are
        // cleared at the end, so a test sees only the commands that follow.
        engine_.listing = std::move(members);
        ASSERT_EQ(packer_.ListArchive(), 0);
        for (const std::string& name : marked) {
            const std::ptrdiff_t index = packer_.FindEntry(name);
            ASSERT_NE(index, CFilePacker::kNotFound) << name;
            packer_.Mark(static_cast<size_t>(index));
        }
        engine_.calls.clear();
    }

    TempDir temp_{"vm_packer_"};
    // Declared after temp_, because it needs that directory's path while being constructed.
    test::ScopedEnvVariable tmpDir_{test::kTempDirVariable, temp_.Path()};
    FakeEngine engine_;
    CFilePacker packer_{engine_, kBase};
};

TEST_F(FilePackerTest, AddCommandLinesAndListFile) {
    // One combination of format, password, header encryption, encryption method, level and solid
    // mode, together with the switches it should produce.
    struct Case {
        int format;
        const char* password;
        bool encryptHeaders;
        int method;
        int level;
        bool solid;
        std::vector<std::string> switches;  // between the work directory and the archive
    };
    // For Zip with a password, method 0 gives ZipCrypto and method 1 gives AES256. Zip takes no
    // -ms or -mhe switch, 7z takes -mhe only with a password, and format 7 falls back to Zip. The
    // password with a quote and a blank travels only as the password, never in the list file.
    const Case cases[] = {
        {CFilePacker::kZip, "", false, 0, 5, false, {"-mx=5"}},
        {CFilePacker::kZip, "pw", false, 0, 0, true, {"-mem=ZipCrypto", "-mx=0"}},
        {CFilePacker::kZip, "p \"w", true, 1, 9, false, {"-mem=AES256", "-mx=9"}},
        {7, "", false, 1, 3, false, {"-mx=3"}},  // any other format is Zip
        {CFilePacker::k7z, "", true, 1, 9, true, {"-ms=on", "-mx=9"}},
        {CFilePacker::k7z, "pw", true, 1, 7, false, {"-mhe=on", "-ms=off", "-mx=7"}},
        {CFilePacker::k7z, "pw", false, 1, 1, true, {"-mhe=off", "-ms=on", "-mx=1"}},
    };
    for (const Case& c : cases) {
        // Traces by the first switch, which differs from case to case.
        SCOPED_TRACE(c.switches.front());
        FakeEngine engine;
        CFilePacker packer(engine, kBase);
        packer.SetArchive(kArchive);
        packer.SetEncryption(c.password, c.encryptHeaders, c.method);
        packer.Queue("b.txt", 10);
        packer.Queue("sub/Grüße.txt", 5);
        packer.Queue("a b.txt", 1);
        // b.txt is queued twice; the add list keeps it once.
        packer.Queue("b.txt", 10);

        EXPECT_EQ(packer.AddFiles(c.format, c.level, c.solid), 0);
        ASSERT_EQ(engine.calls.size(), 1u);
        const FakeEngine::Call& call = engine.calls[0];
        const bool sevenZip = c.format == CFilePacker::k7z;
        std::vector<std::string> expected{
            "a", sevenZip ? "-t7z" : "-tzip", "-ssw", "-spd", "-snl", kWorkSwitch};
        expected.insert(expected.end(), c.switches.begin(), c.switches.end());
        // The archive comes first, then the list file, then the list file's character set.
        expected.insert(expected.end(), {kArchive, "@" + call.listFilePath, "-scsUTF-8"});
        EXPECT_EQ(call.arguments, expected);
        EXPECT_EQ(call.currentDirectory, kBase);
        EXPECT_EQ(call.password, c.password);

        // UTF-8 without a mark, sorted, each name once, quoted, CR LF; in the
        // temporary directory and gone afterwards.
        EXPECT_EQ(call.listFileBytes, "\"a b.txt\"\r\n\"b.txt\"\r\n\"sub/Grüße.txt\"\r\n");
        // The list file is created in the directory named by the variable and carries a "vms"
        // prefix.
        EXPECT_EQ(fs::path(call.listFilePath).remove_filename(), temp_.Path());
        EXPECT_TRUE(fs::path(call.listFilePath).filename().string().starts_with("vms"));
        EXPECT_TRUE(TempDirEmpty());

        EXPECT_EQ(packer.GetAddList().size(), 3u);
        // The byte total counts every Queue call, the duplicate included: 10 + 5 + 1 + 10 = 26,
        // while the add list holds only 3 names.
        EXPECT_EQ(packer.GetByteTotal(), 26u);
        EXPECT_TRUE(packer.HasFilesToAdd());
    }
}

// A delete names only the marked members and takes no -t switch. It runs with an empty current
// directory, unlike an add, yet passes the password.
TEST_F(FilePackerTest, DeleteCommandListsMarkedMembersOnly) {
    packer_.SetEncryption("secret", true, 1);
    ListAndMark({Member("keep.txt"), Member("old.txt"), Member("dir/gone.txt")},
                {"old.txt", "dir/gone.txt"});
    EXPECT_TRUE(packer_.HasDeletions());
    // Until a delete has run, its result reads as aborted; it becomes 0 after a successful run.
    EXPECT_EQ(packer_.GetDeleteResult(), kArchiveAborted);

    EXPECT_EQ(packer_.DeleteEntries(), 0);
    ASSERT_EQ(engine_.calls.size(), 1u);
    const FakeEngine::Call& call = engine_.calls[0];
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"d", "-spd", kWorkSwitch, kArchive,
                                                        "@" + call.listFilePath, "-scsUTF-8"}));
    EXPECT_EQ(call.currentDirectory, "");
    EXPECT_EQ(call.password, "secret");
    EXPECT_EQ(call.listFileBytes, "\"dir/gone.txt\"\r\n\"old.txt\"\r\n");
    EXPECT_TRUE(TempDirEmpty());
    EXPECT_EQ(packer_.GetDeleteResult(), 0);
}

// With nothing marked, DeleteEntries returns 0 without starting any command.
TEST_F(FilePackerTest, DeleteWithoutMarksRunsNothing) {
    ListAndMark({Member("keep.txt")}, {});
    EXPECT_EQ(packer_.DeleteEntries(), 0);
    EXPECT_TRUE(engine_.calls.empty());
}

// The listing holds a duplicate name, an empty name and a directory. The empty name and the
// directory must vanish, and the later b.txt, which is larger, encrypted and newer, must replace
// the earlier one.
TEST_F(FilePackerTest, ListingIsSortedUniqueAndSkipsDirectories) {
    packer_.SetEncryption("pw", false, 0);
    engine_.headersEncrypted = true;
    ArchiveFileInfo later = Member("b.txt", 20, true);
    later.lastWrite = MakeTime(2025, 5, 6, 7, 8, 9);
    engine_.listing = {Member("b.txt", 10),           Member(""),
                       Member("dir", 0, false, true), Member("a.txt", 3),
                       Member("A.txt", 4, true),      later};

    EXPECT_EQ(packer_.ListArchive(), 0);
    ASSERT_EQ(engine_.calls.size(), 1u);
    EXPECT_EQ(engine_.calls[0].arguments, (std::vector<std::string>{"l", "-spd", kArchive}));
    EXPECT_EQ(engine_.calls[0].currentDirectory, "");
    EXPECT_EQ(engine_.calls[0].password, "pw");
    // Members are copied out of the engine, which is then emptied.
    EXPECT_EQ(engine_.GetNumFiles(), 0u) << "the engine's listing is cleared";
    EXPECT_TRUE(packer_.HasEncryptedHeaders());

    // Case-sensitive paths keep A.txt and a.txt apart; otherwise they are
    // one name, and the member listed later counts.
    const std::vector<std::string> names = PathStyle::Native().caseSensitive
                                               ? std::vector<std::string>{"A.txt", "a.txt", "b.txt"}
                                               : std::vector<std::string>{"A.txt", "b.txt"};
    // Sorting is by bytes, so "A.txt" comes before "a.txt".
    ASSERT_EQ(packer_.GetEntryCount(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(packer_.GetEntryName(i), names[i]);

    // Of two members with one name, the one listed later counts.
    const std::ptrdiff_t b = packer_.FindEntry("b.txt");
    ASSERT_NE(b, CFilePacker::kNotFound);
    EXPECT_EQ(packer_.GetEntrySize(static_cast<size_t>(b)), 20u);
    EXPECT_TRUE(packer_.IsEntryEncrypted(static_cast<size_t>(b)));
    EXPECT_EQ(packer_.GetEntryTime(static_cast<size_t>(b)), later.lastWrite);
    EXPECT_FALSE(packer_.IsEntryMarked(static_cast<size_t>(b)));
    EXPECT_EQ(packer_.FindEntry("dir"), CFilePacker::kNotFound);
    EXPECT_EQ(packer_.FindEntry("c.txt"), CFilePacker::kNotFound);
}

// Exit code 2 becomes kArchiveFatalError. Even though the engine reported a member and encrypted
// headers, a failed listing leaves neither in the packer.
TEST_F(FilePackerTest, FailedListingLeavesNoMembers) {
    engine_.exitCode = 2;
    engine_.headersEncrypted = true;
    engine_.listing = {Member("a.txt")};
    EXPECT_EQ(packer_.ListArchive(), kArchiveFatalError);
    EXPECT_EQ(packer_.GetEntryCount(), 0u);
    EXPECT_FALSE(packer_.HasEncryptedHeaders());
    EXPECT_EQ(engine_.GetNumFiles(), 0u);
}

TEST_F(FilePackerTest, ListFileThatCannotBeCreatedRunsNothing) {
    // Points the temporary-directory variable at a directory that does not exist, so no list file
    // can be created.
    test::ScopedEnvVariable::Set(test::kTempDirVariable, temp_.PathOf("missing"));
    packer_.Queue("a.txt", 1);
    EXPECT_EQ(packer_.AddFiles(CFilePacker::kZip, 5, false), kArchiveListFileError);
    EXPECT_EQ(packer_.GetAddResult(), kArchiveListFileError);
    // Every queued name takes the list file error, and no command is started.
    EXPECT_EQ(packer_.GetAddResultOf("a.txt"), kArchiveListFileError);

    ListAndMark({Member("old.txt")}, {"old.txt"});
    EXPECT_EQ(packer_.DeleteEntries(), kArchiveListFileError);
    EXPECT_EQ(packer_.GetDeleteResultOf("old.txt"), kArchiveListFileError);
    EXPECT_TRUE(engine_.calls.empty());
}

// Shows how a file that 7-Zip names as failed, and the files it does not name, are rated for each
// exit code.
TEST_F(FilePackerTest, FileResultsAfterAnAdd) {
    struct Case {
        int exitCode;
        std::int32_t failed;  // result of b.txt, which 7-Zip names as failed
        std::int32_t others;  // result of a.txt
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, EACCES, 0},  // warnings only: the other files count as packed
        {2, EACCES, kArchiveFatalError},
        {255, EACCES, kArchiveAborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        FakeEngine engine;
        CFilePacker packer(engine, kBase);
        packer.SetArchive(kArchive);
        packer.Queue("a.txt", 1);
        packer.Queue("b.txt", 1);
        // Before AddFiles runs, the add result reads as aborted.
        EXPECT_EQ(packer.GetAddResult(), kArchiveAborted);
        engine.exitCode = c.exitCode;
        // 7-Zip names the failed file by its full path under the base, and the packer reports it
        // relative to the base.
        engine.failures = {{std::string(kBase) + "b.txt", EACCES}};

        // The overall result is the exit code mapped through ArchiveResultFromExitCode, so 0 gives
        // 0 and 255 gives the aborted code.
        EXPECT_EQ(packer.AddFiles(CFilePacker::k7z, 5, false),
                  ArchiveResultFromExitCode(c.exitCode));
        EXPECT_EQ(packer.GetAddResultOf("b.txt"), c.failed);
        EXPECT_EQ(packer.GetAddResultOf("a.txt"), c.others);
        ASSERT_EQ(packer.GetFailureNames().size(), 1u);
        EXPECT_EQ(packer.GetFailureNames()[0], "b.txt");
        EXPECT_EQ(packer.GetFailureCode(0), EACCES);
        EXPECT_EQ(engine.GetNumFailures(), 0u) << "the engine's failures are cleared";
    }
}

// A quote, a line break or bytes that are not valid UTF-8 keep a name out of the list file. Only
// that name fails, with kArchiveNameNotListable; the others are still packed, and the whole add
// reports warnings.
TEST_F(FilePackerTest, NameAListFileCannotCarryFailsAlone) {
    packer_.Queue("ok.txt", 1);
    packer_.Queue("quo\"te.txt", 1);
    packer_.Queue("line\nbreak.txt", 1);
    packer_.Queue("bad\xFF.txt", 1);

    EXPECT_EQ(packer_.AddFiles(CFilePacker::kZip, 5, false), kArchiveWarnings);
    ASSERT_EQ(engine_.calls.size(), 1u);
    EXPECT_EQ(engine_.calls[0].listFileBytes, "\"ok.txt\"\r\n");
    EXPECT_EQ(packer_.GetAddResultOf("ok.txt"), 0);
    for (const char* name : {"quo\"te.txt", "line\nbreak.txt", "bad\xFF.txt"})
        EXPECT_EQ(packer_.GetAddResultOf(name), kArchiveNameNotListable) << name;

    // The same for members to delete.
    ListAndMark({Member("gone.txt"), Member("quo\"te.txt")}, {"gone.txt", "quo\"te.txt"});
    EXPECT_EQ(packer_.DeleteEntries(), kArchiveWarnings);
    // calls[0] is the delete command, because ListAndMark cleared the calls before it.
    EXPECT_EQ(engine_.calls[0].listFileBytes, "\"gone.txt\"\r\n");
    EXPECT_EQ(packer_.GetDeleteResultOf("quo\"te.txt"), kArchiveNameNotListable);
}

// An update is needed when files are queued, or when a 7z archive's header encryption must change.
// Header encryption counts only with a password and only after a successful listing.
TEST_F(FilePackerTest, UpdateNeededForFilesOrChangedHeaderEncryption) {
    struct Case {
        bool queued;
        const char* password;
        bool encryptHeaders;
        bool archiveHeadersEncrypted;
        int listExitCode;
        int format;
        bool expected;
    };
    const Case cases[] = {
        {true, "", false, false, 0, CFilePacker::kZip, true},
        {false, "", false, false, 0, CFilePacker::k7z, false},
        {false, "pw", true, false, 0, CFilePacker::k7z, true},  // headers to encrypt
        {false, "pw", false, true, 0, CFilePacker::k7z, true},  // headers to decrypt
        {false, "pw", true, true, 0, CFilePacker::k7z, false},
        {false, "pw", true, false, 0, CFilePacker::kZip, false},  // Zip has no such headers
        {false, "", true, false, 0, CFilePacker::k7z, false},     // no password, no encryption
        {false, "pw", true, false, 2, CFilePacker::k7z, false},   // no archive to rewrite
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        CFilePacker packer(engine, kBase);
        packer.SetArchive(kArchive);
        packer.SetEncryption(c.password, c.encryptHeaders, 1);
        engine.headersEncrypted = c.archiveHeadersEncrypted;
        engine.exitCode = c.listExitCode;
        // The result is not checked; exit code 2 makes the listing fail, which leaves no archive
        // to rewrite.
        packer.ListArchive();
        if (c.queued)
            packer.Queue("a.txt", 1);
        // Streams the case's index into any failure message.
        EXPECT_EQ(packer.NeedsUpdate(c.format), c.expected) << &c - cases;
    }
}

}  // namespace
}  // namespace vm
