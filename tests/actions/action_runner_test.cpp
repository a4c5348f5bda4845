/*
 * Tests ExecuteAction against a fake run. Command actions run real shell scripts in a temporary
 * directory; the blocking script records its pid and waits until a file named release appears. The
 * fixture's helpers poll that directory for the pid and done files. This shows whether
 * ExecuteAction returned while the command still ran, and whether the command was left alive. Four
 * tests skip on Windows because their commands are shell scripts.
 */
#include "actions/action_runner.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "fake_action_run.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::FakeActionRun;

// The commands of these tests are /bin/sh scripts.
[[maybe_unused]] constexpr const char* kShellCommands = "the test commands are POSIX shell scripts";

class ActionRunnerTest : public ::testing::Test {
protected:
    // A command that notes its pid, then runs until the test releases it.
    CAction BlockingCommand() {
        CAction action;
        action.type = kActionCommand;
        // The pid is written first so StartedPid can find it, and done is touched only after
        // release. WaitForDone therefore shows the process outlived ExecuteAction's return.
        action.command = tree_.WriteScript(
            "block.sh", "echo $$ > pid; while [ ! -e release ]; do sleep 0.05; done; touch done");
        action.workingDirectory = tree_.Path();
        return action;
    }
    int StartedPid() {
        // Polls up to 200 times at 25 ms, about five seconds. On timeout, atoi of an empty text
        // gives 0, which IsAlive reports as not alive.
        for (int i = 0; i < 200 && TempDir::Read(tree_.PathOf("pid")).empty(); ++i)
            std::this_thread::sleep_for(milliseconds(25));
        return std::atoi(TempDir::Read(tree_.PathOf("pid")).c_str());
    }
    void Release() { tree_.Write("release", ""); }
    bool WaitForDone() {
        for (int i = 0; i < 200 && !fs::exists(tree_.PathOf("done")); ++i)
            std::this_thread::sleep_for(milliseconds(25));
        return fs::exists(tree_.PathOf("done"));
    }
#ifndef _WIN32
    static bool IsAlive(int pid) {
        // Signal 0 sends nothing; it only checks that the process exists and may be signalled.
        return pid > 0 && ::kill(pid, 0) == 0;
    }
#endif

    TempDir tree_{"vm_action_"};
    FakeActionRun run_;
};

TEST_F(ActionRunnerTest, CommandGetsExpandedTextsAndSplitParametersWithoutShell) {
#ifdef _WIN32
    GTEST_SKIP() << kShellCommands;
#else
    CAction action;
    action.type = kActionCommand;
    // The script prints each argument followed by a bar, then its working directory, so out.txt
    // shows how the parameter was split and where the command ran.
    action.command = tree_.WriteScript("note.sh", R"(printf '%s|' "$@" > out.txt; pwd >> out.txt)");
    fs::create_directory(tree_.PathOf("Nightly-work"));
    // With jobPath /jobs/Nightly.vmj, $JOB_NAME$ becomes Nightly, so the command runs in the
    // Nightly-work directory created above.
    action.workingDirectory = tree_.Path() + "$JOB_NAME$-work";
    action.parameter = R"("$JOB_NAME$ ran" $BACKUP_RESULT$ '$HOME' *.txt;id)";
    run_.values.jobPath = "/jobs/Nightly.vmj";
    run_.values.resultCode = 2;

    ExecuteAction(run_, action);  // waits: the defaults wait for the end

    // The double quotes keep "Nightly ran" as one argument and $BACKUP_RESULT$ becomes 2. The
    // texts '$HOME', *.txt and ;id arrive literally, so no shell expanded them. canonical matches
    // what pwd prints once symlinks are resolved.
    EXPECT_EQ(TempDir::Read(tree_.PathOf("Nightly-work/out.txt")),
              "Nightly ran|2|$HOME|*.txt;id|" +
                  fs::canonical(tree_.PathOf("Nightly-work")).string() + "\n");
#endif
}

TEST_F(ActionRunnerTest, CommandThatIsNotWaitedForRunsOn) {
#ifdef _WIN32
    GTEST_SKIP() << kShellCommands;
#else
    struct Case {
        const char* name;
        bool wait;
        bool useLimit;
        int limit;
    };
    // Each case is one way of not waiting: waiting switched off, or a wait limit of zero or below.
    const Case cases[] = {
        {"waiting off", false, true, 300},
        {"limit of 0 seconds", true, true, 0},
        {"negative limit", true, true, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the previous case are removed, so the helpers see only this command's pid,
        // release and done.
        fs::remove(tree_.PathOf("pid"));
        fs::remove(tree_.PathOf("release"));
        fs::remove(tree_.PathOf("done"));
        CAction action = BlockingCommand();
        action.waitForCmdFinished = c.wait;
        action.useWaitLimit = c.useLimit;
        action.maxWaitTime = c.limit;

        ExecuteAction(run_, action);  // returns although the command blocks

        const int pid = StartedPid();
        EXPECT_TRUE(IsAlive(pid));
        Release();
        EXPECT_TRUE(WaitForDone());
    }
#endif
}

TEST_F(ActionRunnerTest, WaitLimitReturnsWhileTheCommandKeepsRunning) {
#ifdef _WIN32
    GTEST_SKIP() << kShellCommands;
#else
    CAction action = BlockingCommand();
    action.maxWaitTime = 2;
    const Clock::time_point start = Clock::now();
    ExecuteAction(run_, action);
    const Clock::duration took = Clock::now() - start;
    // A limit of 2 seconds must hold ExecuteAction for about that long, with 100 ms of slack below
    // and a wide bound above.
    EXPECT_GE(took, milliseconds(1900));
    EXPECT_LT(took, milliseconds(10000));

    const int pid = StartedPid();
    EXPECT_TRUE(IsAlive(pid));  // never terminated
    ::kill(pid, SIGKILL);
#endif
}

TEST_F(ActionRunnerTest, CancelEndsTheWaitButNotTheCommand) {
#ifdef _WIN32
    GTEST_SKIP() << kShellCommands;
#else
    CAction action = BlockingCommand();
    action.useWaitLimit = false;
    // The thread waits until the command has started, then sets the fake run's cancel flag, which
    // ExecuteAction reads through IsCancelled.
    std::thread cancel([this] {
        StartedPid();
        run_.cancelled = true;
    });
    ExecuteAction(run_, action);  // would wait forever without the cancel
    cancel.join();

    EXPECT_TRUE(IsAlive(StartedPid()));
    Release();
    EXPECT_TRUE(WaitForDone());
#endif
}

TEST_F(ActionRunnerTest, FailuresAndOtherTypesDoNothing) {
    CAction action;
    action.type = kActionCommand;
    action.command = tree_.PathOf("no-such-program");
    ExecuteAction(run_, action);

    action.type = kActionSound;
    action.soundFile = tree_.PathOf("$JOB_NAME$.wav");
    ExecuteAction(run_, action);

    action.type = kActionMail;
    action.mailAccount = "{00000000-0000-0000-0000-000000000000}";  // no such account
    action.mailReceiver = "a@example.org";
    ExecuteAction(run_, action);

    // Unknown and negative type numbers are handed over as well.
    for (int type : {kActionNone, 7, -1}) {
        action.type = type;
        ExecuteAction(run_, action);
    }
    // None of these failing or unknown actions shows a message box or saves a log.
    EXPECT_TRUE(run_.boxes.empty());
    EXPECT_TRUE(run_.savedLogs.empty());
}

}  // namespace
}  // namespace vm
