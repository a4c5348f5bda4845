#include "platform/console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

namespace vm {

namespace {

void (*g_onInterrupt)() = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (g_onInterrupt != nullptr)
                g_onInterrupt();
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool StdoutIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

bool StdinIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

bool WaitForStdinInput(int seconds) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(input);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    for (;;) {
        if (type == FILE_TYPE_PIPE) {
            DWORD available = 0;
            if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr))
                return true;  // the writer is gone: a read ends at once
            if (available > 0)
                return true;
        } else if (type == FILE_TYPE_CHAR) {
            // A console signals on any event; only a key press ends a line.
            const DWORD waited = WaitForSingleObject(input, 0);
            if (waited == WAIT_OBJECT_0) {
                INPUT_RECORD record{};
                DWORD read = 0;
                if (!PeekConsoleInputW(input, &record, 1, &read) || read == 0)
                    return true;  // not a console buffer after all: let the read decide
                if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
                    return true;
                ReadConsoleInputW(input, &record, 1, &read);
                continue;
            }
        } else {
            return true;  // a file: a read never blocks
        }
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(50);
    }
}

void InstallInterruptHandler(void (*onInterrupt)()) {
    g_onInterrupt = onInterrupt;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void IgnoreBrokenPipe() {
    // Windows reports a closed pipe as a failed write; there is no signal.
}

}  // namespace vm
