// End-to-end runs of the real vaultmoor-cli on names that break careless
// code (line breaks, quotes, backslashes, leading dashes, placeholders,
// format directives, the longest names, bytes that are no UTF-8) and on a
// tree nested deeper than the longest path the system takes.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "engine/archive/archive_result.h"
#include "hostile_names_support.h"
#include "job/backup_job.h"
#include "log/log_text_escape.h"
#include "platform/text_convert.h"

namespace vm::test {
namespace {

struct HostileName {
    const char* what;
    std::string relative;  // below the source directory
};

std::string Repeated(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

const std::vector<HostileName>& HostileNames() {
    static const std::vector<HostileName> names = {
        {"line feed", "line\nfeed.txt"},
        {"carriage return", "cr\rand\r\nlf.txt"},
        {"double quotes", "say \"cheese\".txt"},
        {"backslashes", "back\\slash\\.txt"},
        {"leading dash", "-rf"},
        {"double dash", "--"},
        {"placeholders", "$JOB$ at $DATE$ $TIME$.txt"},
        {"format directives", "%s%n%d%%.txt"},
        {"shell characters", "*?[ab]{c,d}`x`$(y);|&.txt"},
        {"control characters", "tab\tesc\x1B[31mred\x7F.txt"},
        {"spaces and dots", " spaced out . "},
        {"255 bytes", std::string(251, 'n') + ".txt"},
        {"255 bytes of two-byte characters", Repeated("\xC3\xBC", 125) + "12345"},
        {"Latin-1 byte", "caf\xE9.txt"},
        {"bytes never in UTF-8", "\xFF\xFE\xC0\xAF.txt"},
        {"encoded surrogate", "half\xED\xA0\x80.txt"},
        {"truncated sequence", "cut\xE2\x82"},
        // Looks like what an interrupted copy leaves; its copy was once taken
        // for such a leftover and deleted after the check found it up to date.
        {"temporary-copy form", ".report.vmtmp-Ab12Cd"},
        {"directory with line feed", "new\nline/inner.txt"},
        {"directory with dash and placeholder", "-x/$JOB$/deeper.txt"},
        {"directory with backslash", "dir\\/file"},
        {"directory with invalid UTF-8", "\xFF\xFF/\xFE.txt"},
        {"255-byte directory", std::string(255, 'd') + "/" + std::string(255, 'f')},
    };
    return names;
}

class HostileNamesTest : public CliJobTest {
protected:
    // The tree helpers of the fixture cannot remove trees deeper than
    // PATH_MAX; these can.
    void TearDown() override {
        RemoveBelow(tree_.Root(), "src");
        RemoveBelow(tree_.Root(), "dst");
    }

    void Write(const std::string& relative, std::string_view content,
               std::time_t time = kSourceTime) {
        ASSERT_TRUE(WriteFileBelow(src_, relative, content, time)) << relative;
    }

    // Runs the program; a result other than `expected` shows everything the
    // run said.
    LogFile RunExpecting(const std::vector<std::string>& args, int expected) {
        const CliResult result = Run(args);
        const LogFile log = LatestLog();
        EXPECT_EQ(result.exitCode, expected) << result.out << result.err << log.bytes;
        ExpectReadableLog(log);
        return log;
    }

    // However hostile the names, a log is valid UTF-8 with CR LF line ends.
    static void ExpectReadableLog(const LogFile& log) {
        EXPECT_TRUE(IsValidUtf8(log.bytes)) << log.bytes;
        ExpectLogBytes(log);
    }

    // The log's text for a path below the source directory.
    std::string Logged(const std::string& relative) const { return EscapeForLog(src_ + relative); }

    std::set<std::string> Sources(const LogFile& log, std::string_view section) const {
        std::set<std::string> sources;
        for (const auto& [source, entry] : EntriesBySource(log, section))
            sources.insert(source);
        return sources;
    }
};

// --- Hostile names in a plain job ----------------------------------------------

TEST_F(HostileNamesTest, NamesAreCopiedByteForByteAndCleanedUpExactly) {
    std::set<std::string> all;
    Write("plain.txt", "plain");
    all.insert(Logged("plain.txt"));
    for (const HostileName& name : HostileNames()) {
        Write(name.relative, std::string("content of ") + name.what);
        all.insert(Logged(name.relative));
    }

    const LogFile first = RunExpecting({"-b"}, 0);
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));
    EXPECT_EQ(Sources(first, "BackupActions"), all);
    for (const auto& [source, entry] : EntriesBySource(first, "BackupActions"))
        EXPECT_EQ(entry.at("BackupResult"), "0") << source;

    // The copies are found again under their names: nothing to do, and
    // nothing taken away from the target meanwhile.
    const LogFile second = RunExpecting({"-b"}, 0);
    EXPECT_EQ(Value(second, "BackupSummary", "FilesToCopy"), "0");
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));

    // Every other source goes; the cleanup removes exactly their copies.
    std::set<std::string> deleted;
    for (size_t i = 0; i < HostileNames().size(); i += 2) {
        const std::string& relative = HostileNames()[i].relative;
        RemoveBelow(src_, relative.substr(0, relative.find('/')));
        deleted.insert(Logged(relative));
    }
    const LogFile cleanup = RunExpecting({"-c"}, 0);
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));
    EXPECT_EQ(Sources(cleanup, "CleanupActions"), deleted);
    EXPECT_EQ(Value(cleanup, "CleanupSummary", "CleanupErrors"), "0");
}

TEST_F(HostileNamesTest, HumanReadableLogKeepsOneLinePerPath) {
    job_.logFormat = CBackupJob::kLogHumanReadable;
    for (const HostileName& name : HostileNames())
        Write(name.relative, name.what);
    RunExpecting({"-b"}, 0);
    RemoveBelow(src_, "line\nfeed.txt");
    RemoveBelow(src_, "new\nline");
    const LogFile log = RunExpecting({"-c"}, 0);
    // Each deleted path shows whole on its line, its line feed escaped.
    for (const char* path : {"line\\x0Afeed.txt", "new\\x0Aline/inner.txt"}) {
        const std::string line = "Source: " + src_ + path;
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end())
            << line << "\n"
            << log.bytes;
    }
}

TEST_F(HostileNamesTest, IncludeDirectoryWithHostileNameSurvivesTheJobFile) {
    src_ = tree_.Dir("src/-in \"$JOB$\" back\\slash %s \tand\nline ");
    job_.directories.Clear();
    job_.directories.AddInclude(src_);
    Write("a.txt", "a");
    Write("sub/b.txt", "b");
    const LogFile log = RunExpecting({"-b"}, 0);
    EXPECT_EQ(Value(log, "BackupSummary", "CopiedFiles"), "2");
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));
}

// --- A tree deeper than PATH_MAX -------------------------------------------------

// `levels` directory levels of 200 bytes each, ending in '/'.
std::string DeepDirectory(int levels) {
    std::string relative;
    for (int i = 1; i <= levels; ++i) {
        std::string level = "level-" + std::to_string(i) + "-";
        level.resize(200, 'x');
        relative += level + "/";
    }
    return relative;
}

constexpr int kDeepLevels = 30;
static_assert(kDeepLevels * 201 > PATH_MAX + 1024);

TEST_F(HostileNamesTest, TreeDeeperThanPathMaxIsBackedUpUpdatedAndCleanedUp) {
    const std::string deepest = DeepDirectory(kDeepLevels);
    Write(DeepDirectory(5) + "five.txt", "five");
    Write(DeepDirectory(15) + "fifteen.txt", "fifteen");
    Write(deepest + "thirty.txt", "thirty");
    Write(deepest + "line\nfeed \xFF.txt", "hostile and deep");

    // The deepest folder's time and stream go to its copy.
    const OpenFd folder = OpenBelow(src_, deepest);
    ASSERT_TRUE(folder.Ok());
    const timespec times[2] = {{kSourceTime, 0}, {kSourceTime - 3600, 0}};
    ASSERT_EQ(futimens(folder.Get(), times), 0);
    const bool streams = fsetxattr(folder.Get(), "user.vm.note", "deep", 4, 0) == 0;

    const LogFile first = RunExpecting({"-b"}, 0);
    EXPECT_EQ(Value(first, "BackupSummary", "CopiedFiles"), "4");
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));
    const OpenFd copy = OpenBelow(Copy(), deepest);
    ASSERT_TRUE(copy.Ok());
    struct stat info {};
    ASSERT_EQ(fstat(copy.Get(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, kSourceTime - 3600);
    if (streams) {
        char value[16] = {};
        EXPECT_EQ(fgetxattr(copy.Get(), "user.vm.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "deep");
    }

    // Changed, added and deleted deep down: only those are touched.
    Write(deepest + "thirty.txt", "thirty, changed", kSourceTime + 100);
    Write(deepest + "new.txt", "new");
    RemoveBelow(src_, DeepDirectory(15) + "fifteen.txt");
    const LogFile second = RunExpecting({"-b", "-c"}, 0);
    EXPECT_EQ(Value(second, "BackupSummary", "CopiedFiles"), "2");
    EXPECT_EQ(Value(second, "CleanupSummary", "DeletedFiles"), "1");
    EXPECT_EQ(Sources(second, "CleanupActions"),
              std::set<std::string>{Logged(DeepDirectory(15) + "fifteen.txt")});
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));

    // The deep part of the source goes: its copies and directories too.
    RemoveBelow(src_, DeepDirectory(11));
    const LogFile cleanup = RunExpecting({"-c"}, 0);
    EXPECT_EQ(Value(cleanup, "CleanupSummary", "DeletedFiles"), "3");
    EXPECT_EQ(Value(cleanup, "CleanupSummary", "CleanupErrors"), "0");
    EXPECT_EQ(ReadTree(Copy()), ReadTree(src_));
    EXPECT_TRUE(ReadTree(Copy()).contains(DeepDirectory(10)));
    EXPECT_FALSE(ReadTree(Copy()).contains(DeepDirectory(11)));
}

// --- Compressed jobs ------------------------------------------------------------

// The member names 7-Zip lists for an archive.
std::set<std::string> MemberNames(const std::string& archive) {
    std::set<std::string> names;
    FILE* pipe = popen(("7zz l -slt -- '" + archive + "' </dev/null 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return names;
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    pclose(pipe);
    const size_t members = text.find("\n----------\n");
    for (size_t at = text.find("\nPath = ", members);
         members != std::string::npos && at != std::string::npos;
         at = text.find("\nPath = ", at + 1)) {
        const size_t end = text.find('\n', at + 8);
        names.insert(text.substr(at + 8, end - at - 8));
    }
    return names;
}

TEST_F(HostileNamesTest, NameNoListFileCarriesFailsAloneInACompressedJob) {
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job_.compressionEnable = true;
    job_.compressionFormat = CBackupJob::kFormatZip;
    job_.compressionLevel = 1;
    const std::vector<std::string> packed = {"plain.txt", "-dash.txt", "$JOB$ 100%.txt"};
    const std::vector<std::string> unlistable = {"line\nfeed.txt", "say \"hi\".txt", "caf\xE9.txt"};
    for (const std::string& name : packed)
        Write(name, "packed " + name);
    for (const std::string& name : unlistable)
        Write(name, "refused " + name);

    const LogFile log = RunExpecting({"-b"}, 1);
    EXPECT_EQ(Value(log, "BackupSummary", "CopiedFiles"), std::to_string(packed.size()));
    const auto copied = EntriesBySource(log, "BackupActions");
    for (const std::string& name : packed) {
        ASSERT_TRUE(copied.contains(Logged(name))) << name << log.bytes;
        EXPECT_EQ(copied.at(Logged(name)).at("BackupResult"), "0") << name;
    }
    const auto failed = EntriesBySource(log, "BackupErrors");
    EXPECT_EQ(failed.size(), unlistable.size()) << log.bytes;
    for (const std::string& name : unlistable) {
        ASSERT_TRUE(failed.contains(Logged(name))) << name << log.bytes;
        EXPECT_EQ(failed.at(Logged(name)).at("BackupResult"),
                  std::to_string(kArchiveNameNotListable))
            << name;
    }
    EXPECT_EQ(MemberNames(dst_ + "-Files-.zip"),
              std::set<std::string>(packed.begin(), packed.end()));
}

}  // namespace
}  // namespace vm::test
