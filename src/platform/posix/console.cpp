/*
 * Reports whether standard output and input are terminals, waits for input on standard input,
 * routes SIGINT, SIGTERM and SIGHUP to one callback kept in a file-wide pointer, and can ignore
 * SIGPIPE.
 */
#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace vm {

namespace {

void (*g_onInterrupt)() = nullptr;

void OnSignal(int) {
    if (g_onInterrupt != nullptr)
        g_onInterrupt();
}

}  // namespace

bool StdoutIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool WaitForStdinInput(int seconds) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // A negative count of seconds waits without limit; zero only checks.
    return poll(&in, 1, seconds * 1000) > 0;
}

void InstallInterruptHandler(void (*onInterrupt)()) {
    g_onInterrupt = onInterrupt;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void IgnoreBrokenPipe() {
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vm
