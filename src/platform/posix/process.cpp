#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

// The standard streams of a program to start: the pipes' far ends, or none
// (-1) for the null device or this process's own stream.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int errors = -1;
    bool silent = false;
};

// The attributes and file actions of a spawn, released on every path.
class SpawnSetup {
public:
    SpawnSetup() = default;
    ~SpawnSetup() {
        if (actionsReady_)
            ::posix_spawn_file_actions_destroy(&actions_);
        if (attributesReady_)
            ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int Prepare(const std::string& workingDirectory, const ChildStreams& streams) {
        if (int rc = ::posix_spawn_file_actions_init(&actions_); rc != 0)
            return rc;
        actionsReady_ = true;
        if (int rc = ::posix_spawnattr_init(&attributes_); rc != 0)
            return rc;
        attributesReady_ = true;

        int rc = streams.input >= 0
                     ? ::posix_spawn_file_actions_adddup2(&actions_, streams.input, STDIN_FILENO)
                     : ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, kNullDevice,
                                                          O_RDONLY, 0);
        if (rc == 0 && streams.output >= 0)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, streams.output, STDOUT_FILENO);
        if (rc == 0 && streams.errors >= 0)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, streams.errors, STDERR_FILENO);
        if (rc == 0 && streams.silent)
            rc = ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, kNullDevice, O_WRONLY,
                                                    0);
        if (rc == 0 && streams.silent)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
        if (rc == 0 && !workingDirectory.empty())
            rc = ::posix_spawn_file_actions_addchdir_np(&actions_, workingDirectory.c_str());
        // Descriptors of this process that lack close-on-exec (an open log
        // file, a mail connection) must not leak into the program.
        if (rc == 0)
            rc = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (rc != 0)
            return rc;

        // The program starts with default signal handling and no blocked
        // signals, whatever this process has set up for itself (an ignored
        // SIGPIPE, for example, would otherwise be inherited).
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        rc = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        if (rc == 0)
            rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (rc == 0) {
            rc = ::posix_spawnattr_setflags(
                &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        }
        return rc;
    }

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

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
    if (command.find('/') == std::string::npos)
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

CProcess::~CProcess() {
    if (piped_)
        Kill();
    Detach();
    CloseStreams();
}

int CProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workingDirectory, Streams streams, std::string_view input) {
    if (piped_)
        Kill();
    Detach();
    CloseStreams();
    if (program.empty())
        return ENOENT;

    Pipe in, out, err;
    ChildStreams child;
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
        child = {in.read, out.write, err.write, false};
    } else {
        child.silent = streams == Streams::kSilent;
    }

    SpawnSetup setup;
    if (const int rc = setup.Prepare(workingDirectory, child); rc != 0)
        return rc;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath ? ::posix_spawnp(&pid, program.c_str(), setup.Actions(),
                                               setup.Attributes(), argv.data(), environ)
                              : ::posix_spawn(&pid, program.c_str(), setup.Actions(),
                                              setup.Attributes(), argv.data(), environ);
    if (rc != 0)
        return rc;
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

std::string FindProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos)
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
    if (const std::string program = ExecutablePath(command, workingDirectory); !program.empty())
        return process.Start(program, SplitShellWords(parameters), workingDirectory);
    const std::string opener = FindProgram(kDesktopOpener);
    if (opener.empty())
        return ENOENT;
    return process.Start(opener, {command}, workingDirectory);
}

}  // namespace vm
