// What the console runner does with job and settings files that are no
// ordinary files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_job_fixture.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;

// Deadline for each run below: a runner that blocked on a FIFO or an endless device would be
// killed when it passes and report exit code -1, so a hang fails the exit-code check instead of
// stalling the test.
constexpr std::chrono::seconds kNoHang{20};

TEST_F(CliJobTest, JobFilesThatAreNoRegularFilesFailAtOnceWithTheReason) {
    const std::string huge = WriteFile(tree_.Root() + "huge.vmj", "");
    // Grows the empty file to 3 GiB (3 << 30 = 3221225472 bytes) without writing any content,
    // which the runner is expected to refuse as too large.
    std::filesystem::resize_file(Utf8Path(huge), std::uintmax_t{3} << 30);
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {tree_.Dir("folder.vmj"), "not a regular file"},
        {huge, "too large"},
        {tree_.Root() + "missing.vmj", "no such file"},
    };
#ifndef _WIN32
    const std::string fifo = tree_.Root() + "fifo.vmj";
    // A FIFO with no writer, and /dev/zero, which never ends, are both expected to fail as not
    // regular files within kNoHang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"/dev/zero", "not a regular file"});
    cases.push_back({fifo, "not a regular file"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CliProcess process({"-b", c.path}, Environment());
        const CliResult result = process.Finish(kNoHang);
        EXPECT_EQ(result.exitCode, 66) << result.err;
        // The reason follows the path after ": ", as in "…missing.vmj: no such file".
        EXPECT_THAT(result.err, HasSubstr("Unable to load job file\n" + c.path + ": " + c.reason));
    }
}

TEST_F(CliJobTest, ASettingsFileThatIsNoRegularFileGivesTheDefaults) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and /dev/zero";
#else
    Source("a.txt");
    const std::string fifo = tree_.Root() + "settings.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& settings : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(settings);
        ASSERT_TRUE(job_.Save(jobPath_, false));
        CliProcess process({"-b", "--settings", settings, jobPath_}, Environment());
        const CliResult result = process.Finish(kNoHang);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(result.err, HasSubstr("Cannot read the settings file " + settings +
                                          " (not a regular file); using the default settings."));
        // The copy shows that the run still went ahead with the default settings.
        EXPECT_TRUE(Exists(Copy("a.txt")));
    }
#endif
}

TEST_F(CliJobTest, WithoutHomeTheDefaultSettingsApplyAndNothingIsWrittenElsewhere) {
#ifdef _WIN32
    GTEST_SKIP() << "HOME and XDG_CONFIG_HOME, through /bin/sh";
#else
    Source("a.txt");
    ASSERT_TRUE(job_.Save(jobPath_, false));
    // Only a change is checked, because /tmp/Vaultmoor may already exist from other runs.
    const bool sharedBefore = Exists("/tmp/Vaultmoor");
    // The runner starts in the tree, so that ./.config would show there.
    const std::string work = tree_.Dir("work");
    // The work directory ends in a separator, so "../stderr.txt" lands in the tree's root, where
    // it is read below; env -u drops both variables for the runner only.
    const std::string script = "cd '" + work + "' && exec env -u HOME -u XDG_CONFIG_HOME '" +
                               VM_CLI_PATH + "' -b '" + jobPath_ + "' 2> '" + work +
                               "../stderr.txt'";
    EXPECT_EQ(std::system(script.c_str()), 0);
    EXPECT_THAT(ReadFile(tree_.Root() + "stderr.txt"),
                HasSubstr("Neither HOME nor XDG_CONFIG_HOME is set"));
    EXPECT_TRUE(Exists(Copy("a.txt")));
    EXPECT_FALSE(Exists(work + ".config"));
    EXPECT_EQ(Exists("/tmp/Vaultmoor"), sharedBefore);
#endif
}

}  // namespace
}  // namespace vm::test
