/*
 * Exercises CProcess on POSIX through small shell scripts written into a TempDir, watching the
 * started processes through /proc and kill with signal 0. Start returns 0 or an errno value, Wait
 * reaps the child and fills ExitCode and Signal, and Id turns back to -1 afterwards. What
 * destroying the object does depends on the streams: a process with default streams is detached
 * and reaped later, one with pipes is killed. FindProgram and StartCommand run under a PATH that
 * the tests set and restore themselves.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class ProcessTest : public ::testing::Test {
protected:
    // Waits (bounded) for a file that a started program writes.
    static bool WaitForFile(const std::string& path) {
        // Polls up to 100 times at 50 ms, so it gives up after about five seconds.
        for (int i = 0; i < 100 && !fs::exists(path); ++i)
            std::this_thread::sleep_for(milliseconds(50));
        return fs::exists(path);
    }
    // Signal 0 only tests for existence; a zombie still counts, so false means the process was
    // also reaped.
    static bool IsAlive(int pid) { return ::kill(pid, 0) == 0; }

    TempDir temp_{"vm_process_"};
};

TEST_F(ProcessTest, RunsProgramWithArgumentsInWorkingDirectoryAndReportsExitCode) {
    const std::string script =
        temp_.WriteScript("args.sh", R"(printf '%s|' "$@" > out.txt; pwd >> out.txt; exit 3)");
    fs::create_directory(temp_.PathOf("work"));

    CProcess process;
    // The arguments arrive unsplit and unexpanded, the empty one included, so the script writes a
    // b|$HOME|| before the directory.
    ASSERT_EQ(process.Start(script, {"a b", "$HOME", ""}, temp_.PathOf("work")), 0);
    EXPECT_GT(process.Id(), 0);
    EXPECT_TRUE(process.Wait(CProcess::kNoLimit));
    EXPECT_EQ(process.ExitCode(), 3);
    EXPECT_FALSE(process.IsRunning());
    EXPECT_EQ(process.Id(), -1);
    EXPECT_EQ(TempDir::Read(temp_.PathOf("work/out.txt")),
              "a b|$HOME||" + fs::canonical(temp_.PathOf("work")).string() + "\n");
}

TEST_F(ProcessTest, StartFailuresGiveTheSystemErrorCode) {
    CProcess process;
    // A missing program, a name found nowhere in PATH and a missing working directory all give
    // ENOENT; a file without execute permission gives EACCES. The same object is reused after each
    // failure.
    EXPECT_EQ(process.Start(temp_.PathOf("missing"), {}, {}), ENOENT);
    EXPECT_EQ(process.Start("vm-no-such-program-anywhere", {}, {}), ENOENT);
    EXPECT_EQ(process.Start("/bin/true", {}, temp_.PathOf("no-such-dir")), ENOENT);
    temp_.Write("plain.txt", "x");
    EXPECT_EQ(process.Start(temp_.PathOf("plain.txt"), {}, {}), EACCES);
    EXPECT_FALSE(process.IsRunning());
}

TEST_F(ProcessTest, ProgramGetsNoInheritedDescriptorsAndNullInput) {
    // A descriptor without close-on-exec, as a library might leave one.
    // A high number, so that no descriptor of the listing program takes it.
    const int opened = ::open(temp_.PathOf("held").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(opened, 0);
    // dup2 leaves the copy without close-on-exec, so only Start itself can keep descriptor 57 from
    // reaching the script.
    const int leaked = ::dup2(opened, 57);
    ::close(opened);
    ASSERT_EQ(leaked, 57);
    const std::string script =
        temp_.WriteScript("fds.sh", "ls /proc/self/fd > " + temp_.PathOf("fds.txt") + "; cat > " +
                                        temp_.PathOf("in.txt"));
    CProcess process;
    ASSERT_EQ(process.Start(script, {}, {}), 0);
    EXPECT_TRUE(process.Wait(milliseconds(10000)));
    ::close(leaked);
    EXPECT_EQ(TempDir::Read(temp_.PathOf("fds.txt")).find(std::to_string(leaked) + "\n"),
              std::string::npos)
        << TempDir::Read(temp_.PathOf("fds.txt"));
    // Standard input is the null device, so cat sees end of file at once and in.txt stays empty.
    EXPECT_EQ(TempDir::Read(temp_.PathOf("in.txt")), "");
}

TEST_F(ProcessTest, WaitEndsOnLimitOrCancelAndNeverEndsTheProcess) {
    CProcess process;
    ASSERT_EQ(process.Start("/bin/sleep", {"30"}, {}), 0);
    const int pid = process.Id();

    // A limit of 0 does not wait.
    EXPECT_FALSE(process.Wait(milliseconds(0)));
    EXPECT_FALSE(process.Wait(milliseconds(250)));
    int polls = 0;
    // The callback is polled while waiting; when it returns true on the third call, Wait gives up
    // with false and the process keeps running.
    EXPECT_FALSE(process.Wait(CProcess::kNoLimit, [&polls] { return ++polls == 3; }));
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(process.IsRunning());
    EXPECT_TRUE(IsAlive(pid));

    // Kill both ends and reaps the child, so the pid no longer exists at all.
    process.Kill();
    EXPECT_FALSE(process.IsRunning());
    EXPECT_FALSE(IsAlive(pid));  // killed and reaped, no zombie left
}

TEST_F(ProcessTest, DetachedProcessRunsOnAndIsReapedWhenItEnds) {
    const std::string release = temp_.PathOf("release");
    const std::string done = temp_.PathOf("done");
    const std::string script = temp_.WriteScript(
        "late.sh", "while [ ! -e " + release + " ]; do sleep 0.05; done; touch " + done);
    int pid = -1;
    {
        // Destroying a running object with default streams detaches the process; the script keeps
        // running until the release file appears.
        CProcess process;
        ASSERT_EQ(process.Start(script, {}, {}), 0);
        pid = process.Id();
    }  // detached here
    EXPECT_TRUE(IsAlive(pid));
    temp_.Write("release", "");
    ASSERT_TRUE(WaitForFile(done));
    // Reaped by the detached waiter: the pid disappears instead of
    // remaining as a zombie.
    bool gone = false;
    // Up to 100 checks at 50 ms give the waiter about five seconds to reap the script.
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !IsAlive(pid);
        if (!gone)
            std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_TRUE(gone);
}

TEST_F(ProcessTest, PipesCarryInputOutputAndErrors) {
    const std::string script = temp_.WriteScript("echo.sh", "cat; echo oops >&2; exit 4");
    CProcess process;
    // The input string goes to the script's standard input; cat copies it to the output pipe and
    // the echo goes to the error pipe.
    ASSERT_EQ(process.Start(script, {}, {}, CProcess::Streams::kPipes, "line 1\nline 2"), 0);
    std::string output, errors;
    // ReadOutput appends to both strings; the loop keeps reading until it returns false.
    while (process.ReadOutput(100, output, errors)) {
    }
    EXPECT_TRUE(process.Wait(CProcess::kNoLimit));
    EXPECT_EQ(output, "line 1\nline 2");
    EXPECT_EQ(errors, "oops\n");
    EXPECT_EQ(process.ExitCode(), 4);
    // A normal exit reports signal 0. The next Start gives a 1 MiB input, which does not fit the
    // pipe at once and is refused with E2BIG.
    EXPECT_EQ(process.Signal(), 0);

    // The input must fit the pipe at once.
    EXPECT_EQ(process.Start(script, {}, {}, CProcess::Streams::kPipes, std::string(1 << 20, 'x')),
              E2BIG);
}

TEST_F(ProcessTest, HelperIsSuspendedResumedAndInterrupted) {
    // The state letter in /proc/<pid>/stat, after "pid (name) ".
    const auto state = [](int pid) {
        const std::string stat = TempDir::Read("/proc/" + std::to_string(pid) + "/stat");
        // The last ") " is used because the process name inside the parentheses may itself contain
        // one.
        const size_t close = stat.rfind(") ");
        return close == std::string::npos ? '?' : stat[close + 2];
    };
    CProcess process;
    ASSERT_EQ(process.Start("/bin/sleep", {"30"}, {}, CProcess::Streams::kPipes), 0);
    const int pid = process.Id();
    process.Suspend();
    EXPECT_EQ(state(pid), 'T');
    process.Resume();
    // Resumed before the interrupt, so the sleep runs again and can end by SIGINT.
    process.Interrupt();
    EXPECT_TRUE(process.Wait(CProcess::kNoLimit));
    EXPECT_EQ(process.Signal(), SIGINT);
    // A death by signal is reported shell style: SIGINT, 2, gives 130.
    EXPECT_EQ(process.ExitCode(), 128 + SIGINT);

    // A helper whose pipes go with the object is killed and reaped.
    int helperPid = -1;
    {
        CProcess helper;
        ASSERT_EQ(helper.Start("/bin/sleep", {"30"}, {}, CProcess::Streams::kPipes), 0);
        helperPid = helper.Id();
    }
    EXPECT_FALSE(IsAlive(helperPid));
}

TEST_F(ProcessTest, FindProgramSearchesAbsolutePathEntriesOnly) {
    temp_.WriteScript("vm-tool", "exit 0");
    temp_.Write("vm-data", "x");
    const char* saved = std::getenv("PATH");
    const std::string oldPath = saved ? saved : "";
    ::setenv("PATH", ("relative:" + temp_.Path() + ":/usr/bin:/bin").c_str(), 1);
    // The relative entry is skipped, the temp directory yields vm-tool, and sh comes from /usr/bin
    // because it is listed before /bin.
    EXPECT_EQ(FindProgram("vm-tool"), temp_.PathOf("vm-tool"));
    EXPECT_EQ(FindProgram("vm-data"), "");  // not executable
    EXPECT_EQ(FindProgram("sh"), "/usr/bin/sh");
    // An absolute path is not searched and gives an empty result, as does an empty name.
    EXPECT_EQ(FindProgram("/bin/sh"), "");
    EXPECT_EQ(FindProgram(""), "");
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ProcessTest, StartCommandRunsProgramsDirectlyAndOpensDocuments) {
    const std::string log = temp_.PathOf("log.txt");
    // The desktop opener, replaced by one that records what it was given.
    fs::create_directory(temp_.PathOf("bin"));
    // A fake opener placed first in PATH, logging each argument followed by '|'.
    temp_.WriteScript("bin/xdg-open", "printf 'open:%s|' \"$@\" >> " + log);
    fs::create_directory(temp_.PathOf("work"));
    temp_.WriteScript("work/tool.sh", "printf 'tool:%s|' \"$@\" >> " + log);
    temp_.Write("work/report.txt", "x");

    const char* saved = std::getenv("PATH");
    const std::string oldPath = saved ? saved : "";
    ::setenv("PATH", (temp_.PathOf("bin") + ":/usr/bin:/bin").c_str(), 1);

    struct Case {
        std::string command;
        std::string parameters;
        std::string workingDirectory;
        std::string logged;
    };
    // Program parameters are split into words without expansion, so $HOME;x stays one literal
    // word; documents, directories and URLs go to the opener with their parameters dropped.
    const Case cases[] = {
        // A relative program resolves against the working directory.
        {"./tool.sh", R"("a b" 'c' $HOME;x)", temp_.PathOf("work"),
         "tool:a b|tool:c|tool:$HOME;x|"},
        {temp_.PathOf("work/tool.sh"), "", "", "tool:|"},
        // A name found in PATH.
        {"xdg-open", "direct", "", "open:direct|"},
        // A document, a directory and a URL go to the opener, alone.
        {"report.txt", "ignored", temp_.PathOf("work"), "open:report.txt|"},
        {temp_.PathOf("work"), "", "", "open:" + temp_.PathOf("work") + "|"},
        {"https://example.org/a?b=$c", "", "", "open:https://example.org/a?b=$c|"},
    };
    for (const Case& c : cases) {
        fs::remove(log);
        CProcess process;
        ASSERT_EQ(StartCommand(process, c.command, c.parameters, c.workingDirectory), 0)
            << c.command;
        EXPECT_TRUE(process.Wait(milliseconds(10000)));
        EXPECT_EQ(TempDir::Read(log), c.logged) << c.command;
    }

    CProcess process;
    // An empty command, or a document with no opener found in PATH, gives ENOENT.
    EXPECT_EQ(StartCommand(process, "", "", ""), ENOENT);
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(StartCommand(process, "report.txt", "", temp_.PathOf("work")), ENOENT);  // no opener
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace vm
