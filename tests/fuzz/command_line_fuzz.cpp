/*
 * Parses arbitrary bytes as one command-line string. When parsing succeeds, the flags are turned
 * into a run request, and any result code, flag set, job file length or request outside its
 * allowed range traps.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/command_line.h"
#include "app/run_request.h"

// Feeds arbitrary bytes to the command-line parser and checks the invariants
// every caller relies on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view args(reinterpret_cast<const char*>(data), size);
    const vm::ParsedCommandLine parsed = vm::ParseCommandLine(args);
    // Valid results lie between kCommandLineOk and kCommandLineMultipleJobFiles.
    if (parsed.result < vm::kCommandLineOk || parsed.result > vm::kCommandLineMultipleJobFiles) {
        __builtin_trap();
    }
    // Flags must fit in the low 8 bits, and a job file name cannot be longer than the input it
    // came from.
    if ((parsed.flags & ~0xFFu) != 0 || parsed.jobFile.size() > size)
        __builtin_trap();
    if (parsed.result == vm::kCommandLineOk) {
        const vm::RunRequest request = vm::RunRequestFromFlags(parsed.flags);
        const int operation = static_cast<int>(request.operation);
        if (operation < 0 || operation > static_cast<int>(vm::RunOperation::kBackupAndCleanup))
            __builtin_trap();
        // A request with no operation must carry no options and must not ask to minimize.
        if (request.operation == vm::RunOperation::kNone &&
            (request.options != vm::RunOptions::kNone || request.minimize)) {
            __builtin_trap();
        }
    }
    return 0;
}
