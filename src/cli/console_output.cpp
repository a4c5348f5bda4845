/*
 * Serializes all console writes through one instance and one mutex: every printing method locks,
 * Put writes and flushes at once, and a stream that has failed once is written no more. On a
 * terminal the status line is left without a line end. Line and Error erase it before printing,
 * Status overwrites it, and FinishStatus ends it with a line break.
 */
#include "cli/console_output.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/text_convert.h"

namespace vm {

ConsoleOutput& ConsoleOutput::Instance() {
    static ConsoleOutput output;
    return output;
}

ConsoleOutput::ConsoleOutput() : terminal_(StdoutIsTerminal()) {}

namespace {

// Writes and flushes `text`; false once the stream has failed (its reader
// is gone, the disk is full). A failure is final: nobody reads on.
bool Put(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    return std::ferror(stream) == 0;
}

}  // namespace

void ConsoleOutput::PutOut(std::string_view text) {
    if (!outFailed_)
        outFailed_ = !Put(stdout, text);
}

void ConsoleOutput::PutErr(std::string_view text) {
    if (!errFailed_)
        errFailed_ = !Put(stderr, text);
}

void ConsoleOutput::ClearStatusLocked() {
    if (statusShown_) {
        // Carriage return plus erase-to-end-of-line wipes the old status, so the next text starts
        // at column one.
        PutOut("\r\033[K");
        statusShown_ = false;
    }
}

void ConsoleOutput::Status(std::string_view line) {
    if (quiet_)
        return;
    std::lock_guard guard(lock_);
    const std::string text = SanitizeUtf8(line);
    if (terminal_) {
        PutOut("\r\033[K" + text);
        statusShown_ = true;
    } else {
        // Off a terminal nothing can be rewritten, so each status becomes its own line.
        PutOut(text + "\n");
    }
}

void ConsoleOutput::Line(std::string_view line) {
    if (quiet_)
        return;
    std::lock_guard guard(lock_);
    ClearStatusLocked();
    PutOut(SanitizeUtf8(line) + "\n");
}

void ConsoleOutput::Error(std::string_view line) {
    std::lock_guard guard(lock_);
    ClearStatusLocked();
    PutErr(SanitizeUtf8(line) + "\n");
}

void ConsoleOutput::Prompt(std::string_view text) {
    std::lock_guard guard(lock_);
    PutOut(text);
}

void ConsoleOutput::FinishStatus() {
    std::lock_guard guard(lock_);
    if (statusShown_) {
        PutOut("\n");
        statusShown_ = false;
    }
}

}  // namespace vm
