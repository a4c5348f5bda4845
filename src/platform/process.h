#pragma once

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// A program started directly, without a shell, in a session of its own (a
// terminal's signals do not reach it; on Windows a process group of its
// own). Not copyable.
//
// Its standard streams are chosen at the start (see Streams). The destructor
// detaches a process that still runs: it runs on and is reaped when it ends,
// so it never remains as a zombie. A process whose pipes this object holds
// is a helper of our own that cannot run on without them; the destructor
// kills and reaps it instead, and the system kills it when the thread that
// started it ends (with this process, also when we are killed and while
// the helper is stopped by Suspend; on Windows when this process ends).
class CProcess {
public:
    enum class Streams {
        kInherit,  // null input; this process's output and errors
        kSilent,   // null input, output and errors
        kPipes,    // input from a buffer; output and errors read by ReadOutput
    };

    // How often Wait looks at the process.
    static constexpr std::chrono::milliseconds kPollInterval{100};
    // Wait without a limit.
    static constexpr std::chrono::milliseconds kNoLimit{-1};

    CProcess() = default;
    ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Starts `program` (a path, or a name looked up in PATH) with
    // `arguments` after the program name, in `workingDirectory` (empty: this
    // process's current directory). With Streams::kPipes the program reads
    // `input` followed by the end of input; `input` must fit a pipe's buffer
    // (4 KiB are always safe). Returns 0 or the system error code; a program
    // that cannot be executed fails here.
    int Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& workingDirectory, Streams streams = Streams::kInherit,
              std::string_view input = {});

    // Streams::kPipes: waits up to `timeoutMs` for output and appends what
    // came. False once both streams have ended.
    bool ReadOutput(int timeoutMs, std::string& output, std::string& errors);

    // False before Start and once the process has ended.
    bool IsRunning();
    // Looks at the process every kPollInterval until it has ended,
    // `cancelled` returns true, or `limit` has run down (kNoLimit: never; 0:
    // returns at once). True when the process has ended. The process is
    // never ended here.
    bool Wait(std::chrono::milliseconds limit, const std::function<bool()>& cancelled = {});

    // Stops and continues the process (it does no work in between). Suspend
    // returns once the process has stopped or ended.
    void Suspend();
    void Resume();
    // Asks the process to end, as a terminal's interrupt key would. On
    // Windows a console program gets Ctrl+Break when it shares our console;
    // others are not reached (Kill ends them).
    void Interrupt();
    // Ends the process at once and reaps it. Only for helper programs of our
    // own: a user's command is never ended.
    void Kill();
    // Lets the process run on by itself; it is reaped when it ends.
    void Detach();

    // The process id; -1 when none is held.
    int Id() const { return pid_; }
    // Once the process has ended: its exit code, or 128 plus the signal that
    // ended it. -1 before, and when its end could not be learnt. On Windows
    // Kill ends the process as if by SIGKILL (9).
    int ExitCode() const { return exitCode_; }
    // Once the process has ended: the signal that ended it, else 0.
    int Signal() const { return signal_; }

private:
    friend int StartCommand(CProcess& process, const std::string& command,
                            const std::string& parameters, const std::string& workingDirectory);

    // Start once the path of `program` is known.
    int Launch(const std::string& program, const std::string& path,
               const std::vector<std::string>& arguments, const std::string& workingDirectory,
               Streams streams, std::string_view input);
    // Notes how a reaped process ended (a status from waitpid; on Windows
    // the exit code).
    void Ended(int status);
    void CloseStreams();

    int pid_ = -1;
    int exitCode_ = -1;
    int signal_ = 0;
    bool piped_ = false;
#ifdef _WIN32
    // Handles of the process, of the job that ends a helper with us, and of
    // the pipes' reading ends.
    void* process_ = nullptr;
    void* job_ = nullptr;
    void* output_ = nullptr;
    void* errors_ = nullptr;
#else
    int outputFd_ = -1;
    int errorFd_ = -1;
#endif
};

// Whether `program` is a path rather than a name to look up in PATH: it
// holds a '/' (on Windows also a '\\' or a ':').
bool IsProgramPath(std::string_view program);

// The path of an executable file `name` in the directories of PATH; empty
// when there is none or `name` is a path. On Windows a name without
// extension is tried with ".exe" and ".com".
std::string FindProgram(std::string_view name);

// Starts a command the way the desktop opens it: an executable file (a path,
// relative to `workingDirectory`, or a name found in PATH) directly, with
// `parameters` split into arguments by SplitShellWords; any other file, a
// directory or a URL with the desktop's opener ("xdg-open"), which gets the
// command alone. The command gets null input, output and errors, so that it
// holds none of our standard streams. Returns 0 or the system error code.
// On Windows the shell starts it (ShellExecuteEx, default verb, shown
// normally) with `parameters` as they are; `process` holds it when the shell
// hands out its process.
int StartCommand(CProcess& process, const std::string& command, const std::string& parameters,
                 const std::string& workingDirectory);

// Opens a document, a directory or a URL with the desktop's application for
// it ("xdg-open"), waiting up to `wait` for the opener to report. Returns 0
// when it was opened (or the opener is still at work), ENOENT when there is
// no opener, kOpenerFailed when the opener found no application or failed,
// else the system error code of the start. On Windows the shell's "open"
// verb, which reports at once: `wait` does not apply.
#ifdef _WIN32
inline constexpr int kOpenerFailed = 1155;  // ERROR_NO_ASSOCIATION
#else
inline constexpr int kOpenerFailed = ENOEXEC;
#endif
int OpenWithDesktop(const std::string& documentOrUrl,
                    std::chrono::milliseconds wait = std::chrono::seconds(5));

}  // namespace vm
