#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// A program started directly (no shell) in a process group of its own, so a
// terminal's interrupt does not reach it. Its standard input is a given
// buffer followed by the end of input; its standard output and standard
// error are read through pipes. Not copyable; the destructor kills and reaps a
// child that still runs.
class CChildProcess {
public:
    struct Status {
        bool exited = false;  // ended by exit(); else by a signal
        int exitCode = 0;
        int signal = 0;
    };

    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts `program` (a path) with `arguments` after the program name, in
    // `directory` (empty: this process's current directory). `input` must
    // fit a pipe's buffer (4 KiB are always safe). Returns 0 or the system
    // error code; a program that cannot be executed fails here.
    int Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& directory, std::string_view input);

    // Waits up to `timeoutMs` for output and appends what came. False once
    // both streams have ended.
    bool ReadOutput(int timeoutMs, std::string& output, std::string& errors);

    // Stops and continues the child (it does no work in between). Suspend
    // returns once the child has stopped or ended.
    void Suspend();
    void Resume();
    // Asks the child to end, as the terminal's interrupt key would.
    void Interrupt();
    void Kill();

    // Waits for the child to end.
    Status Wait();

private:
    void CloseStreams();
    // Records how the child ended (a status from waitpid).
    void Reap(int raw);

    int pid_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    bool reaped_ = true;
    Status status_;
};

}  // namespace vm
