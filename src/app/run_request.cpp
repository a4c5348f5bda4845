/*
 * Turns command-line flag bits into a run request and answers two questions about run options. A
 * table maps each option flag to its RunOptions bit. Several power bits may be set together, and
 * StrongestPowerOption picks the one to apply.
 */
#include "app/run_request.h"

#include "app/command_line.h"

namespace vm {
namespace {

struct FlagToOption {
    std::uint32_t flag;
    RunOptions option;
};

constexpr FlagToOption kFlagToOption[] = {
    {command_line_flags::kExit, RunOptions::kExitWhenDone},
    {command_line_flags::kQuiet, RunOptions::kQuiet},
    {command_line_flags::kStandby, RunOptions::kStandby},
    {command_line_flags::kHibernate, RunOptions::kHibernate},
    {command_line_flags::kPowerOff, RunOptions::kPowerOff},
};

}  // namespace

RunRequest RunRequestFromFlags(std::uint32_t commandLineFlags) {
    RunRequest request;
    // The flags' backup and cleanup bits are the operation's.
    request.operation = static_cast<RunOperation>(
        commandLineFlags & (command_line_flags::kBackup | command_line_flags::kCleanup));
    if (request.operation == RunOperation::kNone)
        return request;
    for (const FlagToOption& entry : kFlagToOption) {
        if ((commandLineFlags & entry.flag) != 0)
            request.options |= entry.option;
    }
    request.minimize = (commandLineFlags & command_line_flags::kMinimize) != 0;
    return request;
}

RunOptions StrongestPowerOption(RunOptions options) {
    // The bits are checked strongest first, so with kStandby and kPowerOff both set the result is
    // kPowerOff.
    for (const RunOptions bit :
         {RunOptions::kPowerOff, RunOptions::kHibernate, RunOptions::kStandby}) {
        if (HasAny(options, bit))
            return bit;
    }
    return RunOptions::kNone;
}

bool IsUnattended(RunOptions options) {
    return HasAny(options, RunOptions::kQuiet | RunOptions::kPowerBits);
}

}  // namespace vm
