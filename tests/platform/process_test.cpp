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
#include <fstream>
#include <iterator>
#include <thread>

namespace vm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vm_process_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string WriteScript(const std::string& name, const std::string& body) const {
        const std::string path = PathOf(name);
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Waits (bounded) for a file that a started program writes.
    static bool WaitForFile(const std::string& path) {
        for (int i = 0; i < 100 && !fs::exists(path); ++i)
            std::this_thread::sleep_for(milliseconds(50));
        return fs::exists(path);
    }
    static bool IsAlive(int pid) { return ::kill(pid, 0) == 0; }

    fs::path dir_;
};

TEST_F(ProcessTest, RunsProgramWithArgumentsInWorkingDirectoryAndReportsExitCode) {
    const std::string script =
        WriteScript("args.sh", R"(printf '%s|' "$@" > out.txt; pwd >> out.txt; exit 3)");
    fs::create_directory(PathOf("work"));

    CProcess process;
    ASSERT_EQ(process.Start(script, {"a b", "$HOME", ""}, PathOf("work")), 0);
    EXPECT_GT(process.Id(), 0);
    EXPECT_TRUE(process.Wait(CProcess::kNoLimit));
    EXPECT_EQ(process.ExitCode(), 3);
    EXPECT_FALSE(process.IsRunning());
    EXPECT_EQ(process.Id(), -1);
    EXPECT_EQ(ReadFile(PathOf("work/out.txt")),
              "a b|$HOME||" + fs::canonical(PathOf("work")).string() + "\n");
}

TEST_F(ProcessTest, StartFailuresGiveTheSystemErrorCode) {
    CProcess process;
    EXPECT_EQ(process.Start(PathOf("missing"), {}, {}), ENOENT);
    EXPECT_EQ(process.Start("vm-no-such-program-anywhere", {}, {}), ENOENT);
    EXPECT_EQ(process.Start("/bin/true", {}, PathOf("no-such-dir")), ENOENT);
    std::ofstream(PathOf("plain.txt")) << "x";
    EXPECT_EQ(process.Start(PathOf("plain.txt"), {}, {}), EACCES);
    EXPECT_FALSE(process.IsRunning());
}

TEST_F(ProcessTest, ProgramGetsNoInheritedDescriptorsAndNullInput) {
    // A descriptor without close-on-exec, as a library might leave one.
    // A high number, so that no descriptor of the listing program takes it.
    const int opened = ::open(PathOf("held").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(opened, 0);
    const int leaked = ::dup2(opened, 57);
    ::close(opened);
    ASSERT_EQ(leaked, 57);
    const std::string script = WriteScript(
        "fds.sh", "ls /proc/self/fd > " + PathOf("fds.txt") + "; cat > " + PathOf("in.txt"));
    CProcess process;
    ASSERT_EQ(process.Start(script, {}, {}), 0);
    EXPECT_TRUE(process.Wait(milliseconds(10000)));
    ::close(leaked);
    EXPECT_EQ(ReadFile(PathOf("fds.txt")).find(std::to_string(leaked) + "\n"), std::string::npos)
        << ReadFile(PathOf("fds.txt"));
    EXPECT_EQ(ReadFile(PathOf("in.txt")), "");
}

TEST_F(ProcessTest, WaitEndsOnLimitOrCancelAndNeverEndsTheProcess) {
    CProcess process;
    ASSERT_EQ(process.Start("/bin/sleep", {"30"}, {}), 0);
    const int pid = process.Id();

    // A limit of 0 does not wait.
    EXPECT_FALSE(process.Wait(milliseconds(0)));
    EXPECT_FALSE(process.Wait(milliseconds(250)));
    int polls = 0;
    EXPECT_FALSE(process.Wait(CProcess::kNoLimit, [&polls] { return ++polls == 3; }));
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(process.IsRunning());
    EXPECT_TRUE(IsAlive(pid));

    process.Kill();
    EXPECT_FALSE(process.IsRunning());
    EXPECT_FALSE(IsAlive(pid));  // killed and reaped, no zombie left
}

TEST_F(ProcessTest, DetachedProcessRunsOnAndIsReapedWhenItEnds) {
    const std::string release = PathOf("release");
    const std::string done = PathOf("done");
    const std::string script = WriteScript(
        "late.sh", "while [ ! -e " + release + " ]; do sleep 0.05; done; touch " + done);
    int pid = -1;
    {
        CProcess process;
        ASSERT_EQ(process.Start(script, {}, {}), 0);
        pid = process.Id();
    }  // detached here
    EXPECT_TRUE(IsAlive(pid));
    std::ofstream(release) << "";
    ASSERT_TRUE(WaitForFile(done));
    // Reaped by the detached waiter: the pid disappears instead of
    // remaining as a zombie.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !IsAlive(pid);
        if (!gone)
            std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_TRUE(gone);
}

TEST_F(ProcessTest, FindProgramSearchesAbsolutePathEntriesOnly) {
    WriteScript("vm-tool", "exit 0");
    std::ofstream(PathOf("vm-data")) << "x";
    const char* saved = std::getenv("PATH");
    const std::string oldPath = saved ? saved : "";
    ::setenv("PATH", ("relative:" + dir_.string() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(FindProgram("vm-tool"), PathOf("vm-tool"));
    EXPECT_EQ(FindProgram("vm-data"), "");  // not executable
    EXPECT_EQ(FindProgram("sh"), "/usr/bin/sh");
    EXPECT_EQ(FindProgram("/bin/sh"), "");
    EXPECT_EQ(FindProgram(""), "");
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ProcessTest, StartCommandRunsProgramsDirectlyAndOpensDocuments) {
    const std::string log = PathOf("log.txt");
    // The desktop opener, replaced by one that records what it was given.
    fs::create_directory(PathOf("bin"));
    WriteScript("bin/xdg-open", "printf 'open:%s|' \"$@\" >> " + log);
    fs::create_directory(PathOf("work"));
    WriteScript("work/tool.sh", "printf 'tool:%s|' \"$@\" >> " + log);
    std::ofstream(PathOf("work/report.txt")) << "x";

    const char* saved = std::getenv("PATH");
    const std::string oldPath = saved ? saved : "";
    ::setenv("PATH", (PathOf("bin") + ":/usr/bin:/bin").c_str(), 1);

    struct Case {
        std::string command;
        std::string parameters;
        std::string workingDirectory;
        std::string logged;
    };
    const Case cases[] = {
        // A relative program resolves against the working directory.
        {"./tool.sh", R"("a b" 'c' $HOME;x)", PathOf("work"), "tool:a b|tool:c|tool:$HOME;x|"},
        {PathOf("work/tool.sh"), "", "", "tool:|"},
        // A name found in PATH.
        {"xdg-open", "direct", "", "open:direct|"},
        // A document, a directory and a URL go to the opener, alone.
        {"report.txt", "ignored", PathOf("work"), "open:report.txt|"},
        {PathOf("work"), "", "", "open:" + PathOf("work") + "|"},
        {"https://example.org/a?b=$c", "", "", "open:https://example.org/a?b=$c|"},
    };
    for (const Case& c : cases) {
        fs::remove(log);
        CProcess process;
        ASSERT_EQ(StartCommand(process, c.command, c.parameters, c.workingDirectory), 0)
            << c.command;
        EXPECT_TRUE(process.Wait(milliseconds(10000)));
        EXPECT_EQ(ReadFile(log), c.logged) << c.command;
    }

    CProcess process;
    EXPECT_EQ(StartCommand(process, "", "", ""), ENOENT);
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(StartCommand(process, "report.txt", "", PathOf("work")), ENOENT);  // no opener
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace vm
