#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/shell_words.h"

extern char** environ;

namespace vm {

namespace {

constexpr const char* kNullDevice = "/dev/null";
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
constexpr std::string_view kDesktopOpener = "xdg-open";

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor once; the holder becomes -1.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe whose ends close when it goes out of scope, unless released.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() = default;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        CloseFd(read);
        CloseFd(write);
    }
    int Open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return errno;
        read = fds[0];
        write = fds[1];
        return 0;
    }
};

// Writes all of `input` into an empty pipe without blocking.
int Fill(int fd, std::string_view input) {
    if (input.empty())
        return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return errno;
    const ssize_t written = ::write(fd, input.data(), input.size());
    if (written < 0)
        return errno == EAGAIN ? E2BIG : errno;
    return static_cast<size_t>(written) == input.size() ? 0 : E2BIG;
}

// What the child does between fork and exec; filled in before the fork, so
// that the child allocates nothing (other threads may hold the allocator's
// locks at the moment of the fork).
struct ChildSetup {
    const char* program = nullptr;  // a path
    char* const* argv = nullptr;
    const char* workingDirectory = nullptr;  // nullptr: ours
    // The pipes' far ends, or -1 for the null device (input) or this
    // process's own stream (output and errors, unless silent).
    int input = -1;
    int output = -1;
    int errors = -1;
    bool silent = false;
    // A helper of ours: killed when the thread that started it ends (with
    // the process, or killed itself).
    bool dieWithParent = false;
    pid_t parent = -1;
};

// Makes `fd` the child's descriptor `target`, open across the exec.
int Install(int fd, int target) {
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0 ? 0 : errno;
    return ::dup2(fd, target) >= 0 ? 0 : errno;
}

int InstallNullDevice(int target, int flags) {
    const int fd = ::open(kNullDevice, flags);
    if (fd < 0)
        return errno;
    const int rc = Install(fd, target);
    if (fd != target)
        ::close(fd);
    return rc;
}

// Moves a descriptor above the standard ones, so that installing one stream
// cannot overwrite the source of another.
int Lift(int& fd) {
    if (fd < 0)
        return 0;
    fd = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    return fd >= 0 ? 0 : errno;
}

// Tells the parent why the child could not start the program, and ends it.
[[noreturn]] void FailChild(int statusFd, int error) {
    [[maybe_unused]] const ssize_t ignored = ::write(statusFd, &error, sizeof error);
    ::_exit(127);
}

// In the child: only async-signal-safe calls from here on. Reports a
// failure through `statusFd` (closed on exec) and never returns.
[[noreturn]] void RunChild(ChildSetup setup, int statusFd) {
    // Above the standard descriptors, so that no stream installed below can
    // take its place (it may be one of them when ours were closed).
    if (const int lifted = ::fcntl(statusFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1); lifted >= 0)
        statusFd = lifted;
    if (setup.dieWithParent) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            FailChild(statusFd, errno);
        // The parent may have died before the request took effect; we would
        // then belong to another process already.
        if (::getppid() != setup.parent)
            ::_exit(127);
    }
    // A session of its own: a terminal's signals do not reach it.
    ::setsid();

    // Default signal handling and no blocked signals, whatever this process
    // has set up for itself (an ignored SIGPIPE, for example, would
    // otherwise be inherited).
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int rc = 0;
    for (int* fd : {&setup.input, &setup.output, &setup.errors}) {
        if (rc == 0)
            rc = Lift(*fd);
    }
    if (rc == 0) {
        rc = setup.input >= 0 ? Install(setup.input, STDIN_FILENO)
                              : InstallNullDevice(STDIN_FILENO, O_RDONLY);
    }
    if (rc == 0 && setup.output >= 0)
        rc = Install(setup.output, STDOUT_FILENO);
    if (rc == 0 && setup.errors >= 0)
        rc = Install(setup.errors, STDERR_FILENO);
    if (rc == 0 && setup.silent)
        rc = InstallNullDevice(STDOUT_FILENO, O_WRONLY);
    if (rc == 0 && setup.silent)
        rc = Install(STDOUT_FILENO, STDERR_FILENO);
    if (rc != 0)
        FailChild(statusFd, rc);
    if (setup.workingDirectory != nullptr && ::chdir(setup.workingDirectory) != 0)
        FailChild(statusFd, errno);

    // Descriptors of this process that lack close-on-exec (an open log
    // file, a mail connection, a pipe another thread is just creating) must
    // not leak into the program. The status pipe has the flag already.
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (int fd = STDERR_FILENO + 1; fd < (limit > 0 ? limit : 1024); ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::execve(setup.program, setup.argv, environ);
    FailChild(statusFd, errno);
}

// Reads what the child reported before its exec: 0 once the exec closed the
// pipe, else the error it hit.
int ChildStartError(int statusFd) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(statusFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Waits for a child without giving up on interrupted calls.
pid_t WaitForChild(pid_t pid, int options, int& status) {
    pid_t rc;
    do {
        rc = ::waitpid(pid, &status, options);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// The absolute path of `command` when it names an executable file; empty
// otherwise. Absolute, because the program starts in its working directory.
std::string ExecutablePath(const std::string& command, const std::string& workingDirectory) {
    if (!IsProgramPath(command))
        return FindProgram(command);
    std::filesystem::path path(command);
    if (path.is_relative() && !workingDirectory.empty())
        path = std::filesystem::path(workingDirectory) / path;
    std::error_code error;
    path = std::filesystem::absolute(path, error);
    if (error || !IsExecutableFile(path.string()))
        return {};
    return path.string();
}

}  // namespace

int CProcess::Launch(const std::string& program, const std::string& path,
                     const std::vector<std::string>& arguments, const std::string& workingDirectory,
                     Streams streams, std::string_view input) {
    Pipe in, out, err;
    ChildSetup setup;
    if (streams == Streams::kPipes) {
        for (Pipe* pipe : {&in, &out, &err}) {
            if (const int rc = pipe->Open(); rc != 0)
                return rc;
        }
        // The input waits in the pipe; closing the writing end now gives the
        // program the end of input after it, and this process never writes
        // to a pipe whose reader may be gone.
        if (const int rc = Fill(in.write, input); rc != 0)
            return rc;
        CloseFd(in.write);
        setup.input = in.read;
        setup.output = out.write;
        setup.errors = err.write;
        // A helper of ours is useless without us, and one that we stopped
        // (Suspend) would wait for ever.
        setup.dieWithParent = true;
    } else {
        setup.silent = streams == Streams::kSilent;
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    setup.program = path.c_str();
    setup.argv = argv.data();
    setup.workingDirectory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    setup.parent = ::getpid();

    Pipe status;
    if (const int rc = status.Open(); rc != 0)
        return rc;
    const pid_t pid = ::fork();
    if (pid < 0)
        return errno;
    if (pid == 0)
        RunChild(setup, status.write);
    CloseFd(status.write);
    if (const int rc = ChildStartError(status.read); rc != 0) {
        int ignored = 0;
        WaitForChild(pid, 0, ignored);
        return rc;
    }
    pid_ = pid;
    exitCode_ = -1;
    signal_ = 0;
    piped_ = streams == Streams::kPipes;
    std::swap(outputFd_, out.read);
    std::swap(errorFd_, err.read);
    return 0;
}

bool CProcess::ReadOutput(int timeoutMs, std::string& output, std::string& errors) {
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    for (const int fd : {outputFd_, errorFd_}) {
        if (fd >= 0)
            fds[count++] = {fd, POLLIN, 0};
    }
    if (count == 0)
        return false;
    const int ready = ::poll(fds.data(), count, timeoutMs);
    if (ready <= 0)
        return true;  // timeout, or a signal interrupted the wait
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents == 0)
            continue;
        int& fd = fds[i].fd == outputFd_ ? outputFd_ : errorFd_;
        std::string& target = fds[i].fd == outputFd_ ? output : errors;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            target.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            CloseFd(fd);
    }
    return outputFd_ >= 0 || errorFd_ >= 0;
}

void CProcess::Ended(int status) {
    pid_ = -1;
    piped_ = false;
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        signal_ = WTERMSIG(status);
        exitCode_ = 128 + signal_;
    }
}

bool CProcess::IsRunning() {
    if (pid_ < 0)
        return false;
    int status = 0;
    const pid_t rc = WaitForChild(pid_, WNOHANG, status);
    if (rc == 0)
        return true;
    if (rc == pid_)
        Ended(status);
    else
        pid_ = -1;  // no longer ours to wait for
    return false;
}

bool CProcess::Wait(std::chrono::milliseconds limit, const std::function<bool()>& cancelled) {
    if (limit == kNoLimit && !cancelled && pid_ >= 0) {
        // Nothing to look at in between: sleep in the kernel until it ends.
        int status = 0;
        if (WaitForChild(pid_, 0, status) == pid_)
            Ended(status);
        else
            pid_ = -1;
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::max(limit, std::chrono::milliseconds(0));
    for (;;) {
        if (!IsRunning())
            return true;
        if (cancelled && cancelled())
            return false;
        if (limit == kNoLimit) {
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
    }
}

void CProcess::Suspend() {
    if (pid_ < 0 || ::kill(pid_, SIGSTOP) != 0)
        return;
    // Wait until it has stopped indeed; it may have ended instead.
    int status = 0;
    if (WaitForChild(pid_, WUNTRACED, status) == pid_ && !WIFSTOPPED(status))
        Ended(status);
}

void CProcess::Resume() {
    if (pid_ >= 0)
        ::kill(pid_, SIGCONT);
}

void CProcess::Interrupt() {
    if (pid_ >= 0)
        ::kill(pid_, SIGINT);
}

void CProcess::Kill() {
    if (pid_ < 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    if (WaitForChild(pid_, 0, status) == pid_)
        Ended(status);
    else
        pid_ = -1;
}

void CProcess::Detach() {
    if (!IsRunning())
        return;
    const pid_t pid = pid_;
    pid_ = -1;
    piped_ = false;
    try {
        std::thread([pid] {
            int status = 0;
            WaitForChild(pid, 0, status);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the ended process stays a zombie until this
        // program ends; it still runs as it should.
    }
}

void CProcess::CloseStreams() {
    CloseFd(outputFd_);
    CloseFd(errorFd_);
}

bool IsProgramPath(std::string_view program) {
    return program.find('/') != std::string_view::npos;
}

std::string FindProgram(std::string_view name) {
    if (name.empty() || IsProgramPath(name))
        return {};
    const char* variable = std::getenv("PATH");
    const std::string_view searchPath = variable != nullptr ? variable : kDefaultSearchPath;
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        const std::string_view directory = searchPath.substr(start, end - start);
        // A relative entry would pick a program from wherever we happen to
        // be; it is skipped.
        if (!directory.empty() && directory.front() == '/') {
            std::string candidate(directory);
            if (candidate.back() != '/')
                candidate += '/';
            candidate += name;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

int StartCommand(CProcess& process, const std::string& command, const std::string& parameters,
                 const std::string& workingDirectory) {
    if (command.empty())
        return ENOENT;
    // A command may run long after we have ended; holding our output open
    // would keep whoever reads it (`out=$(vaultmoor-cli ...)`) waiting.
    constexpr CProcess::Streams kStreams = CProcess::Streams::kSilent;
    if (const std::string program = ExecutablePath(command, workingDirectory); !program.empty())
        return process.Start(program, SplitShellWords(parameters), workingDirectory, kStreams);
    const std::string opener = FindProgram(kDesktopOpener);
    if (opener.empty())
        return ENOENT;
    return process.Start(opener, {command}, workingDirectory, kStreams);
}

int OpenWithDesktop(const std::string& documentOrUrl, std::chrono::milliseconds wait) {
    if (documentOrUrl.empty())
        return ENOENT;
    const std::string opener = FindProgram(kDesktopOpener);
    if (opener.empty())
        return ENOENT;
    CProcess process;
    if (const int error = process.Start(opener, {documentOrUrl}, {}, CProcess::Streams::kSilent);
        error != 0)
        return error;
    // An opener that is still busy has found its application; one that
    // ended tells by its exit code whether it found one.
    if (!process.Wait(wait))
        return 0;
    return process.ExitCode() == 0 ? 0 : kOpenerFailed;
}

}  // namespace vm
