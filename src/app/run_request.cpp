#include "app/run_request.h"

#include "app/command_line.h"

namespace vm {
namespace {

struct FlagToOption {
    std::uint32_t flag;
    std::uint32_t option;
};

constexpr FlagToOption kFlagToOption[] = {
    {command_line_flags::kExit, run_options::kExitWhenDone},
    {command_line_flags::kQuiet, run_options::kQuiet},
    {command_line_flags::kStandby, run_options::kStandby},
    {command_line_flags::kHibernate, run_options::kHibernate},
    {command_line_flags::kPowerOff, run_options::kPowerOff},
};

}  // namespace

RunRequest RunRequestFromFlags(std::uint32_t commandLineFlags) {
    RunRequest request;
    request.operation = static_cast<int>(
        commandLineFlags & (command_line_flags::kBackup | command_line_flags::kCleanup));
    if (request.operation == run_operation::kNone)
        return request;
    for (const FlagToOption& entry : kFlagToOption) {
        if ((commandLineFlags & entry.flag) != 0)
            request.options |= entry.option;
    }
    request.minimize = (commandLineFlags & command_line_flags::kMinimize) != 0;
    return request;
}

std::uint32_t StrongestPowerOption(std::uint32_t options) {
    for (const std::uint32_t bit :
         {run_options::kPowerOff, run_options::kHibernate, run_options::kStandby}) {
        if ((options & bit) != 0)
            return bit;
    }
    return 0;
}

bool IsUnattended(std::uint32_t options) {
    return (options & (run_options::kQuiet | run_options::kPowerBits)) != 0;
}

}  // namespace vm
