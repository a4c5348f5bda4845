#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace vm::test {

// What a finished run of the console runner left behind.
struct CliResult {
    int exitCode = -1;  // -1: killed by a signal or never started
    std::string out;
    std::string err;
};

// A user and group to run the program as, instead of the test's own.
struct CliUser {
    uid_t uid;
    gid_t gid;
};

// The real vaultmoor-cli as a child process: standard input from /dev/null
// (no terminal), standard output and error through pipes. The environment is
// the test's own with `environment` ("NAME=value") replacing or adding
// entries. With `user` (which needs root) the program runs as that user
// without supplementary groups; exit code 126 says the switch failed. A
// child still running when the object goes is killed.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               std::optional<CliUser> user = std::nullopt) {
        std::vector<std::string> argvText{VM_CLI_PATH};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<std::string> envText = MergedEnvironment(environment);
        std::vector<char*> argv = Pointers(argvText);
        std::vector<char*> envp = Pointers(envText);

        int outPipe[2];
        int errPipe[2];
        if (pipe2(outPipe, O_CLOEXEC) != 0)
            return;
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            close(outPipe[0]);
            close(outPipe[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, STDIN_FILENO);
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
            if (user &&
                (setgroups(0, nullptr) != 0 || setresgid(user->gid, user->gid, user->gid) != 0 ||
                 setresuid(user->uid, user->uid, user->uid) != 0))
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    ~CliProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        CloseIfOpen(out_);
        CloseIfOpen(err_);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads the output until `text` has appeared on standard output; false
    // when the program closed its output or the time ran out first.
    bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (result_.out.find(text) == std::string::npos) {
            if (!ReadSome(deadline))
                return false;
        }
        return true;
    }

    void Signal(int signal) const {
        if (pid_ > 0 && !reaped_)
            kill(pid_, signal);
    }

    // Reads the rest of the output and waits for the end; a program that
    // takes longer than `timeout` is killed (exit code -1).
    CliResult Finish(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (ReadSome(deadline)) {
        }
        if (pid_ <= 0)
            return result_;
        if (out_ >= 0 || err_ >= 0)
            kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result_;
    }

private:
    static std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
        std::vector<std::string> merged;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            const std::string_view name = text.substr(0, text.find('=') + 1);
            bool replaced = false;
            for (const std::string& change : changes)
                replaced = replaced || change.starts_with(name);
            if (!replaced)
                merged.emplace_back(text);
        }
        merged.insert(merged.end(), changes.begin(), changes.end());
        return merged;
    }
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }
    static void CloseIfOpen(int& fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    // Reads what is there from either pipe; false once both are closed or
    // the deadline has passed.
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        if (out_ < 0 && err_ < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0)
            return true;  // the deadline is checked on the next call
        Drain(fds[0], out_, result_.out);
        Drain(fds[1], err_, result_.err);
        return true;
    }
    static void Drain(const pollfd& polled, int& fd, std::string& text) {
        if (fd < 0 || polled.revents == 0)
            return;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
        else
            CloseIfOpen(fd);
    }

    pid_t pid_ = -1;
    bool reaped_ = false;
    int out_ = -1;
    int err_ = -1;
    CliResult result_;
};

// Runs the program to its end.
inline CliResult RunCli(const std::vector<std::string>& args,
                        const std::vector<std::string>& environment) {
    CliProcess process(args, environment);
    return process.Finish();
}

// The user "nobody" to run the program unprivileged: nothing when the test
// is not root or the program cannot start as that user, and `why` says so.
inline std::optional<CliUser> UnprivilegedUser(const std::vector<std::string>& environment,
                                               std::string& why) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr) {
        why = "needs root and a user \"nobody\" to run the program unprivileged";
        return std::nullopt;
    }
    const CliUser user{nobody->pw_uid, nobody->pw_gid};
    if (CliProcess({"--version"}, environment, user).Finish().exitCode != 0) {
        why = std::string("the user \"nobody\" cannot start ") + VM_CLI_PATH;
        return std::nullopt;
    }
    return user;
}

}  // namespace vm::test
