/*
 * Dispatches one job action by its type to the command, sound or mail executor, each of which
 * expands the action's texts with the run's placeholder values as they stand at that moment; a
 * command wait stops early once the run reports itself cancelled. Unknown types do nothing.
 */
#include "actions/action_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "actions/action_run.h"
#include "actions/mail_sender.h"
#include "platform/process.h"
#include "platform/sound.h"

namespace vm {

void ExecuteAction(ActionRun& run, const CAction& action) {
    switch (action.type) {
        case kActionCommand:
            ExecuteCommandAction(action, run.Values(), [&run] { return run.IsCancelled(); });
            break;
        case kActionSound:
            ExecuteSoundAction(action, run.Values());
            break;
        case kActionMail:
            SendMail(run, action);
            break;
        default:
            break;
    }
}

void ExecuteCommandAction(const CAction& action, const PlaceholderValues& values,
                          const std::function<bool()>& cancelled) {
    // The command, its parameters and its working directory are each expanded on their own; a
    // nonzero start result ends the action silently.
    CProcess process;
    if (StartCommand(process, Expand(action.command, values), Expand(action.parameter, values),
                     Expand(action.workingDirectory, values)) != 0)
        return;
    if (!action.waitForCmdFinished)
        return;
    // 64 bits: a job file may hold any limit.
    const std::chrono::milliseconds limit =
        action.useWaitLimit
            ? std::chrono::milliseconds(std::int64_t{std::max(action.maxWaitTime, 0)} * 1000)
            : CProcess::kNoLimit;
    // With a wait limit and maxWaitTime 90, the limit is 90 000 ms; a negative maxWaitTime counts
    // as 0.
    process.Wait(limit, cancelled);
    // The process object lets a process that still runs go on by itself.
}

void ExecuteSoundAction(const CAction& action, const PlaceholderValues& values) {
    PlaySoundFile(Expand(action.soundFile, values));
}

}  // namespace vm
