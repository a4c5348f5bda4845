// What a started program inherits from us, and what becomes of our helper
// programs when we end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class ProcessStreamsTest : public ::testing::Test {
protected:
    // Waits (bounded) for a file that a started program writes.
    static bool WaitForFile(const std::string& path) {
        for (int i = 0; i < 200 && !fs::exists(path); ++i)
            std::this_thread::sleep_for(milliseconds(50));
        return fs::exists(path);
    }

    TempDir temp_{"vm_streams_"};
};

TEST_F(ProcessStreamsTest, ACommandGetsNullStreamsAndNoneOfOurDescriptors) {
    // A descriptor of ours that lacks close-on-exec.
    const std::string secret = temp_.Write("secret.txt", "x");
    const int leaked = ::open(secret.c_str(), O_RDONLY);
    ASSERT_GE(leaked, 0);
    const std::string report = temp_.PathOf("fds.txt");
    const std::string script = temp_.WriteScript(
        "fds.sh",
        // Read before anything is redirected; $$ is the script's shell.
        "fds=$(for fd in /proc/$$/fd/*; do echo \"${fd##*/} $(readlink $fd)\"; done)\n"
        "echo \"$fds\" > " +
            report + ".tmp; mv " + report + ".tmp " + report);

    CProcess process;
    ASSERT_EQ(StartCommand(process, script, "", ""), 0);
    EXPECT_TRUE(process.Wait(milliseconds(10000)));
    ::close(leaked);
    ASSERT_TRUE(WaitForFile(report));
    const std::string fds = TempDir::Read(report);
    EXPECT_NE(fds.find("0 /dev/null\n"), std::string::npos) << fds;
    EXPECT_NE(fds.find("1 /dev/null\n"), std::string::npos) << fds;
    EXPECT_NE(fds.find("2 /dev/null\n"), std::string::npos) << fds;
    EXPECT_EQ(fds.find(secret), std::string::npos) << fds;
}

// The state letter of a process from /proc; 0 when it is gone. A zombie
// ('Z') has ended and waits only for its new parent to reap it.
char ProcessState(pid_t pid) {
    const std::string stat = TempDir::Read("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

bool Ends(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        const char state = ProcessState(pid);
        if (state == 0 || state == 'Z' || state == 'X')
            return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
}

// In a child process of the test: starts a helper (`piped`) or a command,
// stops the helper when asked, reports its id through `report`, then waits to
// be killed.
[[noreturn]] void StartAndWait(int report, bool piped, bool stop) {
    CProcess process;
    pid_t pid = -1;
    if (process.Start("/bin/sleep", {"60"}, {},
                      piped ? CProcess::Streams::kPipes : CProcess::Streams::kSilent) == 0) {
        if (stop)
            process.Suspend();
        pid = process.Id();
    }
    [[maybe_unused]] const ssize_t written = ::write(report, &pid, sizeof pid);
    for (;;)
        ::pause();
}

TEST_F(ProcessStreamsTest, HelpersEndWithTheirParentCommandsRunOn) {
    const struct {
        const char* name;
        bool piped;
        bool stop;
        bool ends;
    } cases[] = {
        {"running helper", true, false, true},
        {"stopped helper", true, true, true},
        {"user's command", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t parent = ::fork();
        ASSERT_GE(parent, 0);
        if (parent == 0)
            StartAndWait(fds[1], c.piped, c.stop);
        ::close(fds[1]);
        pid_t started = -1;
        ASSERT_EQ(::read(fds[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
        ::close(fds[0]);
        ASSERT_GT(started, 0);
        if (c.stop) {
            EXPECT_EQ(ProcessState(started), 'T');
        }

        ::kill(parent, SIGKILL);
        ::waitpid(parent, nullptr, 0);
        if (c.ends) {
            EXPECT_TRUE(Ends(started));
        } else {
            const char alive = ProcessState(started);
            EXPECT_TRUE(alive != 0 && alive != 'Z' && alive != 'X') << alive;
            ::kill(started, SIGKILL);
        }
    }
}

}  // namespace
}  // namespace vm
