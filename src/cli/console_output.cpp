#include "cli/console_output.h"

#include <unistd.h>

#include <cstdio>

#include "platform/text_convert.h"

namespace vm {

ConsoleOutput& ConsoleOutput::Instance() {
    static ConsoleOutput output;
    return output;
}

ConsoleOutput::ConsoleOutput() : terminal_(isatty(STDOUT_FILENO) == 1) {}

void ConsoleOutput::ClearStatusLocked() {
    if (statusShown_) {
        std::fputs("\r\033[K", stdout);
        statusShown_ = false;
    }
}

void ConsoleOutput::Status(std::string_view line) {
    if (quiet_)
        return;
    std::lock_guard guard(lock_);
    const std::string text = SanitizeUtf8(line);
    if (terminal_) {
        std::fprintf(stdout, "\r\033[K%s", text.c_str());
        statusShown_ = true;
    } else {
        std::fprintf(stdout, "%s\n", text.c_str());
    }
    std::fflush(stdout);
}

void ConsoleOutput::Line(std::string_view line) {
    if (quiet_)
        return;
    std::lock_guard guard(lock_);
    ClearStatusLocked();
    std::fprintf(stdout, "%s\n", SanitizeUtf8(line).c_str());
    std::fflush(stdout);
}

void ConsoleOutput::Error(std::string_view line) {
    std::lock_guard guard(lock_);
    ClearStatusLocked();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", SanitizeUtf8(line).c_str());
    std::fflush(stderr);
}

void ConsoleOutput::FinishStatus() {
    std::lock_guard guard(lock_);
    if (statusShown_) {
        std::fputs("\n", stdout);
        statusShown_ = false;
        std::fflush(stdout);
    }
}

}  // namespace vm
