// Where a run's log goes when the log directory is a source directory, or
// when the run is refused for a path that no file can have.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_job_fixture.h"

namespace vm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kExitInvalidPath = 10;

class LogDirectoryTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        logs_ = tree_.Dir("logs");
    }

    // The notes of the newest log in `dir`.
    static std::vector<std::string> NotesIn(const std::string& dir) {
        const std::string path = NewestLog(dir, "Nightly");
        return path.empty() ? std::vector<std::string>() : SectionLines(ReadLog(path), "Notes");
    }
    static bool HasNote(const std::vector<std::string>& notes, const std::string& text) {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const std::string& line) { return line.ends_with("=" + text); });
    }

    std::string logs_;
};

// A log directory that is the include directory itself, however either is
// named: the job's own logs there are never backed up, everything else is
// (a file that only carries a log's name, another job's log), and rotation
// still keeps the newest.
TEST_F(LogDirectoryTest, OwnLogsInAnIncludeDirectoryAreLeftOut) {
    const std::string link = tree_.Root() + "src-link/";
    ASSERT_EQ(::symlink(src_.c_str(), link.substr(0, link.size() - 1).c_str()), 0);
    struct Case {
        const char* name;
        std::string include;
        std::string logDirectory;
    };
    const std::vector<Case> cases = {
        {"the same path", src_, src_},
        {"the include directory through a link", link, src_},
        {"the log directory through a link", src_, link},
    };
    job_.limitNumLogfiles = true;
    job_.numLogfiles = 2;
    job_.logTarget = CBackupJob::kLogFixedPath;
    job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(src_);
        fs::remove_all(dst_);
        fs::create_directories(dst_);
        Source("a.txt", "a");
        Source("Nightly_2020_01_01_00_00_00.log", "only the name of a log");
        Source("Other_2020_01_01_00_00_00.log", EarlierLogText("another job's log"));
        job_.directories = CDirectoryList();
        job_.directories.AddInclude(c.include);
        job_.logFixedPath = c.logDirectory;

        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(run);
            const CliResult result = Run({"-b", "-c"});
            ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        }
        // The runs' logs, two of them after rotation, and the file that only
        // carries a log's name.
        EXPECT_EQ(LogsOf(src_, "Nightly").size(), 3u);
        const std::string copies = dst_ + PathBelowRoot(c.include);
        EXPECT_EQ(LogsOf(copies, "Nightly"),
                  (std::vector<std::string>{"Nightly_2020_01_01_00_00_00.log"}));
        EXPECT_EQ(ReadFile(copies + "Nightly_2020_01_01_00_00_00.log"), "only the name of a log");
        EXPECT_EQ(ReadFile(copies + "Other_2020_01_01_00_00_00.log"),
                  EarlierLogText("another job's log"));
        EXPECT_EQ(ReadFile(copies + "a.txt"), "a");
        EXPECT_TRUE(HasNote(NotesIn(src_), "The log directory " + c.logDirectory +
                                               " is the source directory " + c.include +
                                               ": the job's own log files there are left out "
                                               "of the backup."));
    }
}

// A target path with a NUL refuses the run (result 10) with its own message:
// a log that would go into that target is not written, and no error about
// it shows; a log directory of its own still receives the log.
TEST_F(LogDirectoryTest, NulInTheTargetPathShowsOnlyTheRefusal) {
    Source("a.txt", "a");
    job_.targetFixedPath = dst_ + std::string("a\0b/", 4);
    struct Case {
        const char* name;
        int logTarget;
        bool logWritten;
    };
    const std::vector<Case> cases = {
        {"log in the target", CBackupJob::kLogTargetDirectory, false},
        {"log in a directory of its own", CBackupJob::kLogFixedPath, true},
    };
    job_.logFixedPath = logs_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job_.logTarget = c.logTarget;
        const CliResult result = Run({"-b", "-c"});
        EXPECT_EQ(result.exitCode, kExitInvalidPath) << result.out << result.err;
        EXPECT_NE(result.err.find("NUL character"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("log file"), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find("log file"), std::string::npos) << result.err;
        const std::vector<std::string> made = ListTree(dst_);
        EXPECT_TRUE(made.empty()) << made.front() << "\n" << result.out << result.err;
        const std::string log = NewestLog(logs_, "Nightly");
        EXPECT_EQ(!log.empty(), c.logWritten);
        if (!log.empty()) {
            EXPECT_EQ(Value(ReadLog(log), "JobSummary", "BackupResult"), "10");
        }
    }
}

}  // namespace
}  // namespace vm::test
