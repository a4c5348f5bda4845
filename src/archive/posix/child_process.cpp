/*
 * Starts a program as a child process on POSIX, hands it a fixed input through one pipe and
 * collects its standard output and error through two more. Start fills the input pipe before
 * spawning, prepares the spawn with SpawnSetup and keeps the read ends of the output pipes in
 * outputFd_ and errorFd_. ReadOutput is then called in a loop until both streams close. Suspend,
 * Resume, Interrupt and Kill signal the child, and Wait or Suspend record how it ended through
 * Reap. Every signal and wait first checks reaped_, so no signal goes to a pid whose child was
 * already collected.
 */
#include "archive/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace vm {

namespace {

// Closes a descriptor once; the holder becomes -1.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe whose ends close when it goes out of scope, unless released.
struct Pipe {
    // -1 marks an end that is not open or was handed over, which the destructor then leaves alone.
    int read = -1;
    int write = -1;
    ~Pipe() {
        CloseFd(read);
        CloseFd(write);
    }
    int Open() {
        int fds[2];
        // Close-on-exec keeps every pipe end out of the child, except the copies that dup2 places
        // on descriptors 0, 1 and 2, which do not inherit the flag.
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
    // Nothing reads the pipe yet, so a blocking write of more than the pipe holds would hang
    // forever; non-blocking makes it return short instead.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return errno;
    const ssize_t written = ::write(fd, input.data(), input.size());
    if (written < 0)
        return errno == EAGAIN ? E2BIG : errno;
    return static_cast<size_t>(written) == input.size() ? 0 : E2BIG;
}

class SpawnSetup {
public:
    SpawnSetup() {
        // Remembers which objects were initialised, so that the destructor destroys only those and
        // Prepare can refuse with ENOMEM.
        actionsOk_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        attributesOk_ = ::posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup() {
        if (actionsOk_)
            ::posix_spawn_file_actions_destroy(&actions_);
        if (attributesOk_)
            ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int Prepare(int input, int output, int errors, const std::string& directory) {
        if (!actionsOk_ || !attributesOk_)
            return ENOMEM;
        int rc = ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
        if (rc == 0)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
        if (rc == 0)
            rc = ::posix_spawn_file_actions_adddup2(&actions_, errors, STDERR_FILENO);
        // An empty directory keeps this process's working directory for the child.
        if (rc == 0 && !directory.empty())
            rc = ::posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
        if (rc != 0)
            return rc;

        // The child starts with no blocked signals and with the default
        // handling of those this process may ignore or catch.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGCHLD, SIGCONT,
                                 SIGTSTP, SIGTTIN, SIGTTOU}) {
            sigaddset(&defaults, signal);
        }
        rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (rc == 0)
            rc = ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        if (rc == 0)
            rc = ::posix_spawnattr_setpgroup(&attributes_, 0);
        if (rc == 0) {
            // Without these flags posix_spawn ignores the mask, defaults and group set above.
            rc = ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK |
                                                              POSIX_SPAWN_SETSIGDEF |
                                                              POSIX_SPAWN_SETPGROUP);
        }
        return rc;
    }

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actionsOk_ = false;
    bool attributesOk_ = false;
};

}  // namespace

CChildProcess::~CChildProcess() {
    // A child still running is killed and collected, so that it is not left behind as a zombie.
    if (!reaped_) {
        Kill();
        Wait();
    }
    CloseStreams();
}

int CChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, std::string_view input) {
    // Only one child at a time: the previous one must have been waited for first.
    if (!reaped_)
        return EBUSY;
    CloseStreams();

    Pipe in, out, err;
    // When any pipe fails, the Pipe destructors close the ends opened so far.
    for (Pipe* pipe : {&in, &out, &err}) {
        if (const int rc = pipe->Open(); rc != 0)
            return rc;
    }
    // The input waits in the pipe; closing the writing end now gives the
    // child the end of input after it, and this process never writes to a
    // pipe whose reader may be gone.
    if (const int rc = Fill(in.write, input); rc != 0)
        return rc;
    CloseFd(in.write);

    SpawnSetup setup;
    // This process's copies of in.read, out.write and err.write close when the Pipes go out of
    // scope, so the output read ends see end of file once the child exits.
    if (const int rc = setup.Prepare(in.read, out.write, err.write, directory); rc != 0)
        return rc;

    std::vector<char*> argv;
    // argv holds the program as argv[0], then the arguments and a closing null pointer, hence size
    // + 2.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn takes the program as a path and does not search PATH; the child inherits this
    // environment.
    const int rc = ::posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attributes(),
                                 argv.data(), environ);
    if (rc != 0)
        return rc;
    pid_ = pid;
    reaped_ = false;
    status_ = Status{};
    // Setting the Pipe fields to -1 transfers ownership, so the destructors leave the kept read
    // ends open.
    outputFd_ = out.read;
    errorFd_ = err.read;
    out.read = -1;
    err.read = -1;
    return 0;
}

// Does at most one read per ready stream, so callers loop; the result stays true while either
// stream is open.
bool CChildProcess::ReadOutput(int timeoutMs, std::string& output, std::string& errors) {
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    for (const int fd : {outputFd_, errorFd_}) {
        if (fd >= 0)
            fds[count++] = {fd, POLLIN, 0};
    }
    if (count == 0)
        return false;
    const int ready = ::poll(fds.data(), count, timeoutMs);
    // A timeout or failed poll still answers true, so the caller's loop simply polls again.
    if (ready <= 0)
        return true;  // timeout, or a signal interrupted the wait
    for (nfds_t i = 0; i < count; ++i) {
        // Hang-up also shows in revents; the read then returns 0 and the stream is closed.
        if (fds[i].revents == 0)
            continue;
        // The reference aims at the member itself, so CloseFd marks it closed for the next call.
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

void CChildProcess::Suspend() {
    if (reaped_ || ::kill(pid_, SIGSTOP) != 0)
        return;
    // Wait until it has stopped indeed; it may have ended instead.
    int raw = 0;
    pid_t done = -1;
    do {
        // WUNTRACED reports a stop as well as an end.
        done = ::waitpid(pid_, &raw, WUNTRACED);
    } while (done < 0 && errno == EINTR);
    // Only an end is recorded; after a stop reaped_ stays false, so Resume and Kill still apply.
    if (done == pid_ && !WIFSTOPPED(raw))
        Reap(raw);
}

void CChildProcess::Resume() {
    if (!reaped_)
        ::kill(pid_, SIGCONT);
}

void CChildProcess::Interrupt() {
    if (!reaped_)
        ::kill(pid_, SIGINT);
}

void CChildProcess::Kill() {
    if (!reaped_)
        ::kill(pid_, SIGKILL);
}

CChildProcess::Status CChildProcess::Wait() {
    if (reaped_)
        return status_;
    int raw = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(pid_, &raw, 0);
    } while (done < 0 && errno == EINTR);
    // When waitpid fails, for example with ECHILD, the child is still marked reaped and status_
    // keeps the value Start reset.
    if (done == pid_)
        Reap(raw);
    reaped_ = true;
    return status_;
}

void CChildProcess::Reap(int raw) {
    reaped_ = true;
    status_ = Status{};
    // For example exit(2) gives exited true and exitCode 2, and death by SIGKILL gives signal 9.
    if (WIFEXITED(raw)) {
        status_.exited = true;
        status_.exitCode = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status_.signal = WTERMSIG(raw);
    }
}

void CChildProcess::CloseStreams() {
    CloseFd(outputFd_);
    CloseFd(errorFd_);
}

}  // namespace vm
