#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "platform/process.h"
#include "platform/win32/wide_text.h"
#else
extern char** environ;
#endif

namespace vm::test {

// What a finished run of the console runner left behind.
struct CliResult {
    int exitCode = -1;  // -1: killed by a signal or never started
    std::string out;
    std::string err;
};

#ifdef _WIN32

// The console runner's path. The cross build names it by its path on the
// build machine, which Wine shows on drive Z:.
inline std::string CliProgram() {
    const std::string path = VM_CLI_PATH;
    if (!path.starts_with("/"))
        return path;
    std::string native = "Z:" + path;
    std::replace(native.begin(), native.end(), '/', '\\');
    return native;
}

// Variables of this process changed for as long as the object lives; a
// child started meanwhile inherits them.
class ScopedCliEnvironment {
public:
    explicit ScopedCliEnvironment(const std::vector<std::string>& changes) {
        for (const std::string& change : changes) {
            const size_t equals = change.find('=');
            const std::wstring name = WideText(change.substr(0, equals));
            std::optional<std::wstring> old;
            if (const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0); size > 0) {
                std::wstring value(size, L'\0');
                value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
                old = value;
            }
            saved_.emplace_back(name, old);
            ::SetEnvironmentVariableW(name.c_str(), WideText(change.substr(equals + 1)).c_str());
        }
    }
    ~ScopedCliEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            ::SetEnvironmentVariableW(it->first.c_str(),
                                      it->second ? it->second->c_str() : nullptr);
    }
    ScopedCliEnvironment(const ScopedCliEnvironment&) = delete;
    ScopedCliEnvironment& operator=(const ScopedCliEnvironment&) = delete;

private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

// The real vaultmoor-cli as a child process: standard input empty, standard
// output and error through pipes, the environment the test's own with
// `environment` ("NAME=value") replacing or adding entries. A child still
// running when the object goes is killed.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
        const ScopedCliEnvironment scoped(environment);
        started_ = process_.Start(CliProgram(), args, {}, CProcess::Streams::kPipes) == 0;
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return started_; }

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

    // Ends the program at once, as SIGKILL does.
    void Kill() { process_.Kill(); }

    // Reads the rest of the output and waits for the end; a program that
    // takes longer than `timeout` is killed (exit code -1).
    CliResult Finish(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (ReadSome(deadline)) {
        }
        if (!started_)
            return result_;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!process_.Wait(std::max(left, std::chrono::milliseconds(0))))
            process_.Kill();
        result_.exitCode = process_.Signal() != 0 ? -1 : process_.ExitCode();
        // The console's line ends; the tests look for '\n'.
        for (std::string* text : {&result_.out, &result_.err}) {
            for (size_t at = text->find("\r\n"); at != std::string::npos;
                 at = text->find("\r\n", at))
                text->erase(at, 1);
        }
        return result_;
    }

private:
    // Reads what is there from either pipe; false once both are closed or
    // the deadline has passed.
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        if (!started_)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        return process_.ReadOutput(static_cast<int>(std::min<std::int64_t>(left.count(), 100)),
                                   result_.out, result_.err);
    }

    CProcess process_;
    bool started_ = false;
    CliResult result_;
};

#else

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
    void Kill() const { Signal(SIGKILL); }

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

#endif

// Runs the program to its end.
inline CliResult RunCli(const std::vector<std::string>& args,
                        const std::vector<std::string>& environment) {
    CliProcess process(args, environment);
    return process.Finish();
}

}  // namespace vm::test
