// $HOST_NAME$ is the whole host name, however long.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "actions/placeholders.h"

namespace vm {
namespace {

TEST(HostNamePlaceholderTest, TheWholeHostNameIsUsed) {
    // A host name of our own, in a namespace of its own (needs root).
    const std::string name = "backup-server-with-a-long-name.example";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string result = "-";
        if (unshare(CLONE_NEWUTS) == 0 && sethostname(name.data(), name.size()) == 0)
            result = Expand("E:/Backup/$HOST_NAME$/", ProgramPlaceholderValues());
        [[maybe_unused]] const ssize_t written = write(fds[1], result.data(), result.size());
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    if (result == "-")
        GTEST_SKIP() << "the host name cannot be set here";
    EXPECT_EQ(result, "E:/Backup/" + name + "/");
}

}  // namespace
}  // namespace vm
