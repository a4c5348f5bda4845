// The power state after unattended runs of the console runner. The
// countdown is always cancelled here, and the system's power service is out
// of reach besides: no test changes the machine's power state.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "cli_job_fixture.h"
#include "engine/run_result.h"

namespace vm::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::chrono::seconds kWait{60};
constexpr const char* kCountdown = "Powering off in 15 seconds";

class CliPowerTest : public CliJobTest {
protected:
    std::vector<std::string> PowerEnvironment() const {
        std::vector<std::string> environment = Environment();
        environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + tree_.Root() + "no-bus");
        return environment;
    }

    // Runs with -po until the countdown shows, then cancels it with Ctrl-C.
    CliResult RunUntilCountdown(const std::string& jobFile) {
        CliProcess process({"-b", "-po", jobFile}, PowerEnvironment());
        EXPECT_TRUE(process.WaitForOutput(kCountdown, kWait));
        process.Signal(SIGINT);
        return process.Finish(kWait);
    }
};

TEST_F(CliPowerTest, ACountdownFollowsAJobThatCannotBeLoaded) {
    const std::string missing = tree_.Root() + "Missing.vmj";
    const CliResult result = RunUntilCountdown(missing);
    EXPECT_EQ(result.exitCode, 66) << result.err;
    EXPECT_THAT(result.err, HasSubstr("Unable to load job file\n" + missing));
    EXPECT_THAT(result.out, HasSubstr("Power state change cancelled."));
}

TEST_F(CliPowerTest, ACountdownFollowsARunCancelledAtAConfirmation) {
    Source("a.txt");
    job_.backupConfirmation.confirm = true;
    job_.backupConfirmation.autoContinue = true;
    job_.backupConfirmation.autoContinueAction = CBackupJob::kAutoCancelRun;
    ASSERT_TRUE(job_.Save(jobPath_, false));
    const CliResult result = RunUntilCountdown(jobPath_);
    EXPECT_EQ(result.exitCode, kResultAborted) << result.err;
    EXPECT_THAT(result.err, HasSubstr("Run cancelled at the backup confirmation"));
    EXPECT_THAT(result.out, HasSubstr("Power state change cancelled."));
    EXPECT_FALSE(Exists(Copy("a.txt")));
}

TEST_F(CliPowerTest, CtrlCDuringTheRunEndsWithoutACountdown) {
    Source("a.txt");
    // A pre-backup action that keeps the run busy until the signal comes.
    const std::string started = tree_.Root() + "started";
    CAction action;
    action.type = kActionCommand;
    action.name = "Busy";
    action.command = WriteFile(tree_.Root() + "busy.sh",
                               "#!/bin/sh\necho $$ > '" + started + "'\nexec sleep 60\n");
    ASSERT_EQ(chmod(action.command.c_str(), 0700), 0);
    action.useWaitLimit = false;
    job_.actions.AddOrReplace(action);
    job_.preBackupActions.Add(action.guid);
    ASSERT_TRUE(job_.Save(jobPath_, false));

    CliProcess process({"-b", "-po", jobPath_}, PowerEnvironment());
    for (int i = 0; i < 600 && !Exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Exists(started));
    process.Signal(SIGINT);
    const CliResult result = process.Finish(kWait);
    EXPECT_EQ(result.exitCode, kResultAborted) << result.err;
    EXPECT_THAT(result.out, Not(HasSubstr("Powering off")));
    EXPECT_FALSE(Exists(Copy("a.txt")));
    // The command itself runs on, as commands do; it is not needed any more.
    if (const int pid = std::atoi(ReadFile(started).c_str()); pid > 0)
        kill(pid, SIGKILL);
}

}  // namespace
}  // namespace vm::test
