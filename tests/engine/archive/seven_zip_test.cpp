// End-to-end tests of the archive engine and packer with the real 7-Zip
// program on temporary file trees.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/archive/archive_result.h"
#include "engine/archive/file_packer.h"
#include "engine/archive/seven_zip_engine.h"
#include "platform/file_system.h"
#include "platform/seven_zip_program.h"
#include "seven_zip_fixture.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kBaseTime = 1700000000;  // even seconds suit every format

// One source file: the name is relative to src/ and may hold '/' for a subdirectory, the content
// is written byte for byte, and its size is what the tests queue.
struct SourceFile {
    std::string name;
    std::string content;
};

// Names a list file carries, among them some that 7-Zip would take for
// wildcards, switches or list files if they were not quoted and plain.
const std::vector<SourceFile> kFiles = {
    {"a.txt", "hello\n"},     {"A.txt", "H"},           {"sub/b.txt", "world!\n"},
    {"empty.txt", ""},        {"Grüße ü.txt", "grüße"}, {"star*.txt", "star"},
    {" lead blank.txt", "b"}, {"-dash.txt", "d"},       {"@at.txt", "@"},
};
// Matches "star*.txt" as a wildcard; never queued.
const SourceFile kWildcardVictim = {"starX.txt", "victim"};

// Deterministic filler: each 64-bit draw of a Mersenne Twister seeded with seed gives eight bytes,
// lowest byte first, so one seed always yields the same data; for size 10 there are two draws, and
// only the two low bytes of the second are used.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 8) {
        const std::uint64_t value = generator();
        for (size_t j = 0; j < 8 && i + j < size; ++j)
            bytes[i + j] = static_cast<char>(value >> (8 * j));
    }
    return bytes;
}

// Helpers over the fixture's temporary tree and engine: sources live in src/, archives in target/,
// and tmp is checked for leftovers after each add or delete.
class SevenZipTest : public SevenZipFixture<> {
protected:
    // The trailing slash matters, as queued names are relative to this base.
    std::string Base() const { return temp_.PathOf("src/"); }
    std::string ArchivePath(const std::string& name) const {
        return temp_.PathOf("target/" + name);
    }

    // Writes a source file with a last-write time of its own.
    void WriteSource(const SourceFile& file, std::int64_t time) {
        const std::string path = temp_.Write("src/" + file.name, file.content);
        // ASSERT_EQ here ends only this helper, not the calling test, so a failed time set is
        // reported while the test goes on.
        ASSERT_EQ(SetLastWriteTime(path, FileTime{time, 0}), 0);
    }

    std::unique_ptr<CFilePacker> MakePacker(const std::string& archive, const std::string& password,
                                            bool encryptHeaders = false, int method = 0) {
        auto packer = std::make_unique<CFilePacker>(*engine_, Base());
        packer->SetArchive(ArchivePath(archive));
        // With an empty password no encryption is set at all, so encryptHeaders and method are
        // ignored; the "SevenZip" case relies on this to expect plain headers.
        if (!password.empty())
            packer->SetEncryption(password, encryptHeaders, method);
        return packer;
    }

    // Names come in the packer's own entry order; the tests compare them with a sorted list, so
    // the listing must come back sorted.
    std::vector<std::string> MemberNames(CFilePacker& packer) {
        std::vector<std::string> names;
        for (size_t i = 0; i < packer.GetEntryCount(); ++i)
            names.push_back(packer.GetEntryName(i));
        return names;
    }

    // True when tmp holds nothing; fs::is_empty throws rather than returning false if tmp does not
    // exist.
    bool NoListFilesLeft() const { return fs::is_empty(temp_.PathOf("tmp")); }

    std::vector<std::string> TargetFiles() const {
        std::vector<std::string> names;
        // Directory order is unspecified; callers only compare one-element results.
        for (const fs::directory_entry& entry : fs::directory_iterator(temp_.PathOf("target")))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// An empty password means no encryption; method is handed to SetEncryption unchanged.
struct FormatCase {
    const char* name;
    int format;
    const char* password;
    bool encryptHeaders;
    int method;
};

class SevenZipFormatTest : public SevenZipTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SevenZipFormatTest, AddListAndDelete) {
    const FormatCase& c = GetParam();
    const std::string archive = c.format == CFilePacker::k7z ? "arc.7z" : "arc.zip";
    std::map<std::string, std::int64_t> times;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        // Times step by two seconds from kBaseTime, so each file's time is distinct and even:
        // "star*.txt" at index 5 gets kBaseTime + 10.
        times[kFiles[i].name] = kBaseTime + 2 * static_cast<std::int64_t>(i);
        WriteSource(kFiles[i], times[kFiles[i].name]);
    }
    // Written but never queued: if "star*.txt" were taken as a wildcard, it would pull this file
    // in and the member list below would no longer match.
    WriteSource(kWildcardVictim, kBaseTime);

    auto packer = MakePacker(archive, c.password, c.encryptHeaders, c.method);
    for (const SourceFile& file : kFiles)
        packer->Queue(file.name, file.content.size());
    ASSERT_EQ(packer->AddFiles(c.format, 5, false), 0);
    EXPECT_TRUE(NoListFilesLeft());

    auto listed = MakePacker(archive, c.password, c.encryptHeaders, c.method);
    ASSERT_EQ(listed->ListArchive(), 0);
    // Header encryption is expected only with a password, so the "SevenZip" case (empty password,
    // encryptHeaders true) must list plain headers.
    EXPECT_EQ(listed->HasEncryptedHeaders(), c.encryptHeaders && *c.password != '\0');
    std::vector<std::string> expected;
    for (const SourceFile& file : kFiles)
        expected.push_back(file.name);
    // Byte order, since the listing is compared in that order: " lead blank.txt" comes first and
    // "A.txt" before "a.txt".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(MemberNames(*listed), expected);
    for (const SourceFile& file : kFiles) {
        SCOPED_TRACE(file.name);
        const std::ptrdiff_t index = listed->FindEntry(file.name);
        ASSERT_NE(index, CFilePacker::kNotFound);
        const auto at = static_cast<size_t>(index);
        EXPECT_EQ(listed->GetEntrySize(at), file.content.size());
        CDateTime time;
        // The source write time, in seconds, is converted to the CDateTime form the listing
        // reports; zip's two-second time resolution must reproduce it exactly.
        time.FromFileTime(times[file.name]);
        EXPECT_EQ(listed->GetEntryTime(at), time);
        // 7z leaves empty files unencrypted.
        const bool encrypted =
            *c.password != '\0' && (c.format != CFilePacker::k7z || !file.content.empty());
        // For zip, every member, even an empty one, is expected to be encrypted once a password is
        // set.
        EXPECT_EQ(listed->IsEntryEncrypted(at), encrypted);
    }

    // The password 7-Zip read is the one given.
    EXPECT_EQ(engine_->CmdExec({}, {"t", "-spd", ArchivePath(archive)}, c.password), 0);
    if (*c.password != '\0') {
        // A wrong password must fail, which shows that the check above really used the given
        // password.
        EXPECT_NE(engine_->CmdExec({}, {"t", "-spd", ArchivePath(archive)}, "not it"), 0);
    }

    for (const char* name : {"a.txt", "star*.txt", "sub/b.txt"})
        listed->Mark(static_cast<size_t>(listed->FindEntry(name)));
    ASSERT_EQ(listed->DeleteEntries(), 0);
    EXPECT_TRUE(NoListFilesLeft());
    ASSERT_EQ(listed->ListArchive(), 0);
    // erase_if keeps the remaining names in sorted order, matching the relisted archive.
    std::erase_if(expected, [](const std::string& name) {
        return name == "a.txt" || name == "star*.txt" || name == "sub/b.txt";
    });
    EXPECT_EQ(MemberNames(*listed), expected);
    // Only the archive remains in target: no temporary archive from the delete stays behind.
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{archive});
}

// The case name becomes the test name suffix; the ZipAes password has outer blanks and quotes,
// which must reach 7-Zip unchanged.
INSTANTIATE_TEST_SUITE_P(
    Formats, SevenZipFormatTest,
    ::testing::Values(FormatCase{"Zip", CFilePacker::kZip, "", false, 0},
                      FormatCase{"ZipCrypto", CFilePacker::kZip, "zip crypto", false, 0},
                      FormatCase{"ZipAes", CFilePacker::kZip, " a \"quoted\" pw ", false, 1},
                      FormatCase{"SevenZip", CFilePacker::k7z, "", true, 1},
                      FormatCase{"SevenZipAes", CFilePacker::k7z, "7z pw", false, 1},
                      FormatCase{"SevenZipHeaders", CFilePacker::k7z, "hidden €names", true, 1}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.name; });

TEST_F(SevenZipTest, EncryptedHeadersNeedTheRightPassword) {
    WriteSource({"a.txt", "abc"}, kBaseTime);
    auto packer = MakePacker("arc.7z", "right", true, 1);
    packer->Queue("a.txt", 3);
    ASSERT_EQ(packer->AddFiles(CFilePacker::k7z, 5, false), 0);

    // Both a wrong and an empty password must fail the listing of an archive with encrypted
    // headers.
    for (const char* password : {"wrong", ""}) {
        SCOPED_TRACE(password);
        auto listed = MakePacker("arc.7z", password, true, 1);
        // 7-Zip asks for a password that it does not get: a failure, not a
        // stop by the user.
        EXPECT_EQ(listed->ListArchive(), kArchiveFatalError);
        // A failed listing leaves no partial entries.
        EXPECT_EQ(listed->GetEntryCount(), 0u);
    }
}

TEST_F(SevenZipTest, TurningOnHeaderEncryptionRewritesTheArchive) {
    WriteSource({"a.txt", "abc"}, kBaseTime);
    auto packer = MakePacker("arc.7z", "pw", false, 1);
    packer->Queue("a.txt", 3);
    ASSERT_EQ(packer->AddFiles(CFilePacker::k7z, 5, false), 0);

    auto rewriter = MakePacker("arc.7z", "pw", true, 1);
    ASSERT_EQ(rewriter->ListArchive(), 0);
    EXPECT_FALSE(rewriter->HasEncryptedHeaders());
    // The archive has plain headers while this packer asks for encrypted ones, so an update is
    // needed even with nothing queued; AddFiles with an empty queue then rewrites the archive,
    // after which no update is needed.
    ASSERT_TRUE(rewriter->NeedsUpdate(CFilePacker::k7z));
    ASSERT_EQ(rewriter->AddFiles(CFilePacker::k7z, 5, false), 0);
    ASSERT_EQ(rewriter->ListArchive(), 0);
    EXPECT_TRUE(rewriter->HasEncryptedHeaders());
    EXPECT_EQ(MemberNames(*rewriter), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(rewriter->NeedsUpdate(CFilePacker::k7z));
}

// Per-file results: a quote or a line break cannot be written into a list file, and a missing
// source gives ENOENT; the add as a whole reports warnings but still stores ok.txt.
TEST_F(SevenZipTest, FailedFilesGetTheirOwnResults) {
    for (const char* name : {"ok.txt", "quo\"te.txt", "line\nbreak.txt"})
        WriteSource({name, "x"}, kBaseTime);
    auto packer = MakePacker("arc.zip", "");
    for (const char* name : {"ok.txt", "quo\"te.txt", "line\nbreak.txt", "missing.txt"})
        packer->Queue(name, 1);

    EXPECT_EQ(packer->AddFiles(CFilePacker::kZip, 5, false), kArchiveWarnings);
    EXPECT_EQ(packer->GetAddResultOf("ok.txt"), 0);
    EXPECT_EQ(packer->GetAddResultOf("missing.txt"), ENOENT);
    EXPECT_EQ(packer->GetAddResultOf("quo\"te.txt"), kArchiveNameNotListable);
    EXPECT_EQ(packer->GetAddResultOf("line\nbreak.txt"), kArchiveNameNotListable);
    ASSERT_EQ(packer->ListArchive(), 0);
    EXPECT_EQ(MemberNames(*packer), std::vector<std::string>{"ok.txt"});
}

// Scans every process's command line for a text, and finds this process's
// 7-Zip child.
struct ProcessScan {
    // Flags are set once seen and never cleared, so they cover every call of Scan.
    bool textOnACommandLine = false;
    bool childSeen = false;
    bool childStopped = false;

    void Scan(const std::string& text) {
        std::error_code error;
        // The error_code form makes a failing read of /proc end the loop instead of throwing.
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
            const std::string pid = entry.path().filename().string();
            // Only numeric entries are processes; "self" and the other entries are skipped.
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
            // cmdline holds the arguments separated by NUL bytes, and the search runs over the
            // whole buffer.
            const std::string arguments{std::istreambuf_iterator<char>(cmdline), {}};
            if (arguments.find(text) != std::string::npos)
                textOnACommandLine = true;
            // "pid (name) state ppid ..."
            std::ifstream statFile(entry.path() / "stat");
            const std::string stat{std::istreambuf_iterator<char>(statFile), {}};
            // The process name sits in parentheses and may itself hold ')', so the last ')' marks
            // its end.
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || stat.find("(7zz)") == std::string::npos)
                continue;
            char state = 0;
            long parent = 0;
            // After the name come the state letter and the parent's pid; only children of this
            // test process count, and 'T' or 't' means stopped.
            if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
                parent == static_cast<long>(getpid())) {
                childSeen = true;
                childStopped = childStopped || state == 'T' || state == 't';
            }
        }
    }
};

// Random data packs slowly at the highest level: the command takes a
// moment, with progress on the way.
class SevenZipLargeTest : public SevenZipTest {
protected:
    void QueueLarge(CFilePacker& packer, size_t size) {
        for (const char* name : {"big1.bin", "big2.bin"}) {
            // The seed is the digit at index 3 of the name, so the two files get different bytes.
            WriteSource({name, RandomBytes(size, static_cast<unsigned>(name[3]))}, kBaseTime);
            packer.Queue(name, size);
        }
    }
};

TEST_F(SevenZipLargeTest, ProgressWhileThePasswordStaysOffCommandLines) {
    // The pid makes the text unique to this run, so another process's command line cannot match it
    // by chance.
    const std::string password = "vm-secret-" + std::to_string(getpid()) + "-pw";
    std::vector<int> percentages;
    std::vector<std::string> names;
    ProcessScan scan;
    // The callback is called for each progress report, either a percentage or a file name; the
    // scan runs inside it, while 7-Zip is expected to stand still.
    engine_->SetCallback([&](const ArchiveProgressInfo& info) {
        if (info.kind == ArchiveProgressInfo::kPercent)
            percentages.push_back(info.percent);
        else
            names.push_back(info.fileName);
        // 7-Zip must be standing still while the callback runs (as it
        // blocks for a paused run) and its command line must not hold the
        // password.
        scan.Scan(password);
        // Returning false lets the add go on; the stop test below returns true instead.
        return false;
    });
    auto packer = MakePacker("arc.7z", password, true, 1);
    // Two files of 2 MiB each.
    QueueLarge(*packer, 2 * 1024 * 1024);
    ASSERT_EQ(packer->AddFiles(CFilePacker::k7z, 9, false), 0);

    EXPECT_FALSE(scan.textOnACommandLine);
    EXPECT_TRUE(scan.childSeen);
    EXPECT_TRUE(scan.childStopped) << "7-Zip works on while the callback blocks";
    ASSERT_FALSE(percentages.empty());
    // Percentages may repeat but never fall.
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    EXPECT_LE(percentages.back(), 100);
    for (const std::string& name : names)
        EXPECT_TRUE(name == "big1.bin" || name == "big2.bin") << name;

    ASSERT_EQ(packer->ListArchive(), 0);
    EXPECT_EQ(packer->GetEntryCount(), 2u);
}

TEST_F(SevenZipLargeTest, StopEndsTheAddAndKeepsTheOldArchive) {
    WriteSource({"a.txt", "abc"}, kBaseTime);
    // This first add makes an archive holding a.txt, which the stopped add must leave intact.
    auto first = MakePacker("arc.7z", "pw", false, 1);
    first->Queue("a.txt", 3);
    ASSERT_EQ(first->AddFiles(CFilePacker::k7z, 5, false), 0);

    int calls = 0;
    engine_->SetCallback([&](const ArchiveProgressInfo&) {
        ++calls;
        // The first callback already asks for a stop.
        return true;
    });
    // Large enough that 7-Zip is still at work when the stop reaches it,
    // however late this process gets to read the first progress.
    auto packer = MakePacker("arc.7z", "pw", false, 1);
    QueueLarge(*packer, 6 * 1024 * 1024);
    EXPECT_EQ(packer->AddFiles(CFilePacker::k7z, 9, false), kArchiveAborted);
    EXPECT_EQ(ArchiveResultText(packer->GetAddResult()), "Aborted by user");
    EXPECT_EQ(packer->GetAddResultOf("big1.bin"), kArchiveAborted);
    // Exactly one call: after the stop, no further progress reaches the callback.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(NoListFilesLeft());

    // An empty callback, so the listing below is neither counted nor stopped.
    engine_->SetCallback({});
    ASSERT_EQ(packer->ListArchive(), 0);
    // Only the old member remains: neither big file was added.
    EXPECT_EQ(MemberNames(*packer), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"arc.7z"}) << "no temporary archive left";
}

TEST_F(SevenZipTest, EngineRefusesWhatItCannotRunSafely) {
    const std::string archive = ArchivePath("arc.7z");
    struct Case {
        std::vector<std::string> arguments;
        const char* password;
    };
    // Refused before anything runs: a password passed as a -p or -P switch, a password with a line
    // break, and an empty argument list.
    const Case cases[] = {
        {{"l", "-psecret", archive}, ""},
        {{"l", "-Psecret", archive}, ""},
        {{"l", archive}, "two\nlines"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine_->CmdExec({}, c.arguments, c.password), exit_code::kCommandLineError);

    // A missing program, or a missing directory given as the first argument, is a fatal error
    // instead.
    CSevenZipEngine missing(temp_.PathOf("no-such-7zz"));
    EXPECT_EQ(missing.CmdExec({}, {"l", archive}, ""), exit_code::kFatalError);
    EXPECT_EQ(engine_->CmdExec(temp_.PathOf("no-such-dir"), {"l", archive}, ""),
              exit_code::kFatalError);
}

TEST_F(SevenZipTest, FindsTheProgramOnThePath) {
    // The fixture's program is expected to be named 7zz.
    EXPECT_EQ(fs::path(program_).filename(), "7zz");
    const std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // PATH then holds only the temporary directory, which has no 7zz, and a relative entry;
    // neither may yield the program.
    setenv("PATH", (temp_.Path() + ":relative/dir").c_str(), 1);
    EXPECT_EQ(FindSevenZipProgram(), "");
    // EXPECT rather than ASSERT above, so PATH is always restored for later tests.
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace vm
