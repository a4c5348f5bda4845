// 7-Zip, started by the console runner to pack archives, never outlives the
// runner: not when the runner is killed, and not while it is stopped.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "cli_job_fixture.h"

namespace vm::test {
namespace {

using std::chrono::milliseconds;

// The state letter of a process from /proc; 0 when it is gone.
char ProcessState(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

pid_t ParentOf(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos ? -1 : std::atoi(stat.c_str() + close + 4);
}

// A 7-Zip process whose command line names `text`; -1 when there is none.
pid_t SevenZipWith(const std::string& text) {
    pid_t found = -1;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return -1;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string line = ReadFile(std::string("/proc/") + entry->d_name + "/cmdline");
        const std::string program = line.substr(0, line.find('\0'));
        if ((program == "7zz" || program.ends_with("/7zz")) && line.find(text) != std::string::npos)
            found = std::atoi(entry->d_name);
    }
    closedir(proc);
    return found;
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

class CliHelperLifetimeTest : public CliJobTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CliHelperLifetimeTest, SevenZipEndsWhenTheRunnerIsKilled) {
    const bool stopped = GetParam();
    job_.compressionEnable = true;
    job_.compressionFormat = CBackupJob::kFormat7z;
    job_.compressionLevel = 9;
    Source("big.bin", IncompressibleBytes(32 * 1024 * 1024));
    ASSERT_TRUE(job_.Save(jobPath_, false));

    CliProcess process({"-b", jobPath_}, Environment());
    ASSERT_TRUE(process.Started());
    pid_t sevenZip = -1;
    for (int i = 0; i < 600 && sevenZip < 0; ++i) {
        sevenZip = SevenZipWith(dst_);
        if (sevenZip < 0)
            std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_GT(sevenZip, 0) << "7-Zip was never seen packing";
    const pid_t runner = ParentOf(sevenZip);
    ASSERT_GT(runner, 1);
    if (stopped) {
        // As the runner itself stops it while a progress report is handled.
        ::kill(sevenZip, SIGSTOP);
    }

    ::kill(runner, SIGKILL);
    process.Finish(std::chrono::seconds(30));
    EXPECT_TRUE(Ends(sevenZip)) << "7-Zip runs on after the runner was killed";
    if (!Ends(sevenZip))
        ::kill(sevenZip, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(States, CliHelperLifetimeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& stopped) {
                             return std::string(stopped.param ? "Stopped" : "Running");
                         });

}  // namespace
}  // namespace vm::test
