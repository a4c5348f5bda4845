#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace vm {

// Standard output and error of the console runner, shared by the main thread
// and the run's worker. On a terminal one status line is kept at the bottom
// and rewritten in place; other lines are printed above it. A stream whose
// reader has gone (`vaultmoor-cli ... | head -c1`) is given up after its
// first failed write; the run goes on regardless.
class ConsoleOutput {
public:
    static ConsoleOutput& Instance();

    bool IsTerminal() const { return terminal_; }
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }

    // Replaces the live status line (terminal) or prints it as a line.
    void Status(std::string_view line);
    // A line on standard output (nothing when quiet).
    void Line(std::string_view line);
    // A line on standard error (always).
    void Error(std::string_view line);
    // Text on standard output without a line end (a question to answer).
    void Prompt(std::string_view text);
    // Ends the live status line so later output starts on a new line.
    void FinishStatus();

private:
    ConsoleOutput();
    void ClearStatusLocked();
    void PutOut(std::string_view text);
    void PutErr(std::string_view text);

    std::mutex lock_;
    bool terminal_ = false;
    bool quiet_ = false;
    bool statusShown_ = false;  // guarded by lock_
    bool outFailed_ = false;    // guarded by lock_
    bool errFailed_ = false;    // guarded by lock_
};

}  // namespace vm
