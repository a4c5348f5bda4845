#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

// What the console runner was asked to do.
struct CliOptions {
    std::string jobFile;
    std::uint32_t flags = 0;   // CommandLineFlags
    std::string settingsFile;  // empty: the usual settings location
    bool yes = false;          // answer every confirmation with "continue"
    bool rebuildArchives = false;
    // The target has moved to another drive on purpose: the drive it was on
    // is no longer expected (CTargetDriveMemory::Forget).
    bool targetMoved = false;
    bool help = false;
    bool version = false;
};

// Exit status for a command-line error.
inline constexpr int kExitUsage = 64;
// Exit status when the job file cannot be loaded.
inline constexpr int kExitNoJob = 66;
// Exit status when a compressed job finds no 7-Zip program to run.
inline constexpr int kExitNoSevenZip = 69;

// Reads the arguments (without the program name). The program's own options
// (-b, -c, -q, -x, -m, -ps, -ph, -po, any case) go through the command-line
// classifier; the long options are the console runner's. Returns false with
// a message in `error` on a command-line error.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

std::string CliUsage();

}  // namespace vm
