/*
 * Classifies the command line once, at construction, and answers the main window's start-up
 * questions from the stored result. On an error only the error text is set, so the job file stays
 * empty and the request keeps its default.
 */
#include "presentation/main_window/command_line_start.h"

#include "app/command_line.h"
#include "platform/power.h"
#include "settings/settings.h"

namespace vm {

CCommandLineStart::CCommandLineStart(const std::vector<std::string>& arguments) {
    const ParsedCommandLine parsed = ClassifyArguments(arguments);
    if (parsed.result != kCommandLineOk) {
        errorTextId_ = CommandLineResultTextId(parsed.result);
        return;
    }
    jobFile_ = parsed.jobFile;
    flags_ = parsed.flags;
    request_ = RunRequestFromFlags(parsed.flags);
}

bool CCommandLineStart::ChecksConsistencyAfterLoad(const CSettings& settings) const {
    // A requested run skips the check whatever the setting says.
    return !WantsRun() && settings.CheckJobConsistencyOnLoad();
}

int CCommandLineStart::LoadErrorSeconds() const {
    return IsUnattended(request_.options) ? kUnattendedErrorSeconds : 0;
}

bool CCommandLineStart::PowerCountdownAfterLoadError() const {
    return HasAny(request_.options, RunOptions::kPowerBits);
}

bool CCommandLineStart::QuitsAfterLoadError() const {
    return HasAny(request_.options, RunOptions::kExitWhenDone);
}

bool CCommandLineStart::QuitsAfterPowerState() const {
    // Any power state other than power-off keeps the program running after it is applied.
    return RequestedPowerState(Bits(request_.options)) == PowerState::kPowerOff;
}

}  // namespace vm
