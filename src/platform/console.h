#pragma once

namespace vm {

// The console a program's standard streams are attached to.

// Whether standard output, or standard input, is a terminal (a console
// window) rather than a file or a pipe.
bool StdoutIsTerminal();
bool StdinIsTerminal();

// Waits up to `seconds` for input on standard input. False when none came
// in that time (or the wait failed); true when a read would not block.
bool WaitForStdinInput(int seconds);

// Calls `onInterrupt` when the user or the system asks the program to stop
// (Ctrl-C, termination, the terminal going away). The function runs in a
// signal handler or a thread of the system's: it may only set a flag.
void InstallInterruptHandler(void (*onInterrupt)());

// A reader of the program's output that goes away must not end the program:
// writes then fail, and the writer notices.
void IgnoreBrokenPipe();

}  // namespace vm
