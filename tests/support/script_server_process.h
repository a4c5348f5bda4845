#pragma once

// A test server written in Python, run as a child process: it prints what
// the test needs to know (its ports) and then "ready" on its standard output,
// and runs until its standard input ends — when Stop closes it, or when the
// test process ends in any way.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vm::test {

class ScriptServerProcess {
public:
    ScriptServerProcess() = default;
    ScriptServerProcess(const ScriptServerProcess&) = delete;
    ScriptServerProcess& operator=(const ScriptServerProcess&) = delete;
    ~ScriptServerProcess() { Stop(); }

    // Starts `/usr/bin/python3 script arguments...` and waits for "ready".
    // Standard error goes to errorLog when given. Returns an error text,
    // empty on success; `output` receives what the server printed before
    // "ready".
    std::string Start(const std::string& script, const std::vector<std::string>& arguments,
                      const std::string& errorLog, std::string& output) {
        std::vector<std::string> args = {"/usr/bin/python3", script};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        int in[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return "pipe failed";
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return "pipe failed";
        }
        stdinWriter_ = in[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (!errorLog.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return "cannot start /usr/bin/python3";
        }
        const std::string error = ReadUntilReady(out[0], output);
        close(out[0]);
        return error;
    }

    void Stop() {
        if (stdinWriter_ >= 0) {
            close(stdinWriter_);
            stdinWriter_ = -1;
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    static std::string ReadUntilReady(int fd, std::string& output) {
        for (;;) {
            if (output.find("ready\n") != std::string::npos) {
                output.erase(output.find("ready\n"));
                return {};
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20'000) <= 0)
                return "the test server did not start in time";
            char buffer[512];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return "the test server ended early";
            output.append(buffer, static_cast<size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int stdinWriter_ = -1;
};

}  // namespace vm::test
