// The console runner and the readers of its output: a reader that goes away
// does not stop a backup, and commands the job starts hold none of the
// runner's streams.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "cli_job_fixture.h"
#include "engine/run_result.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;

// Quotes a text for the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST_F(CliJobTest, AReaderThatGoesAwayDoesNotStopTheBackup) {
    for (int n = 0; n < 200; ++n)
        Source("d/f" + std::to_string(n) + ".txt", "content");
    ASSERT_TRUE(job_.Save(jobPath_, false));
    const std::string status = tree_.Root() + "status";
    // Both streams into a reader that ends after the first byte; the
    // runner's exit status is kept in a file.
    const std::string script = Quoted(VM_CLI_PATH) + " -b " + Quoted(jobPath_) +
                               " 2>&1 | head -c1 >/dev/null; echo \"${PIPESTATUS[0]}\" > " +
                               Quoted(status);
    std::string command = "env";
    for (const std::string& variable : Environment())
        command += " " + Quoted(variable);
    command += " bash -c " + Quoted(script);
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(FirstLine(ReadFile(status)), "0");
    for (int n = 0; n < 200; ++n)
        EXPECT_EQ(ReadFile(Copy("d/f" + std::to_string(n) + ".txt")), "content");
    EXPECT_EQ(Value(LatestLog(), "JobSummary", "BackupResult"), "0");
}

TEST_F(CliJobTest, ACommandThatRunsOnHoldsNoneOfTheRunnersStreams) {
    Source("a.txt");
    const std::string pidFile = tree_.Root() + "command.pid";
    const std::string script =
        WriteFile(tree_.Root() + "long.sh", "#!/bin/sh\necho $$ > " + Quoted(pidFile) +
                                                ".tmp\nmv " + Quoted(pidFile) + ".tmp " +
                                                Quoted(pidFile) + "\nexec sleep 60\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    CAction action;
    action.type = kActionCommand;
    action.name = "Long";
    action.command = script;
    action.waitForCmdFinished = false;
    job_.actions.AddOrReplace(action);
    job_.preBackupActions.Add(action.guid);

    // The runner's output goes into pipes, as in out=$(vaultmoor-cli ...):
    // Finish returns once both are closed by everybody holding them.
    ASSERT_TRUE(job_.Save(jobPath_, false));
    CliProcess process({"-b", jobPath_}, Environment());
    const CliResult result = process.Finish(std::chrono::seconds(30));
    EXPECT_EQ(result.exitCode, kResultNoError) << result.err;
    EXPECT_TRUE(Exists(Copy("a.txt")));

    ASSERT_TRUE(Exists(pidFile));
    const pid_t pid = std::atoi(ReadFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    for (int fd = 0; fd <= 2; ++fd) {
        char target[256] = {};
        const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << link;
        EXPECT_STREQ(target, "/dev/null") << link;
    }
    kill(pid, SIGKILL);
}

}  // namespace
}  // namespace vm::test
