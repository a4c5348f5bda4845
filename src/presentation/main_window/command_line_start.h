#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/run_request.h"
#include "base/text_id.h"

namespace vm {

class CSettings;

// What the main window does with its command line while it initialises: the
// job file to load, the run to request, and what follows when the job file
// cannot be loaded.
class CCommandLineStart {
public:
    // Seconds the job-file error stays when nobody may be there to press OK.
    static constexpr int kUnattendedErrorSeconds = 10;

    // `arguments`: the command line without the program's name, already
    // split into words.
    explicit CCommandLineStart(const std::vector<std::string>& arguments);

    // The message of a command-line error (1060 to 1062), 0 when there is
    // none. With an error, no job file is loaded and no run starts.
    TextId ErrorTextId() const { return errorTextId_; }
    // The job file as given; empty without one (or after an error).
    const std::string& JobFile() const { return jobFile_; }
    // The flags kept once the job file has been loaded; only "-x" is read
    // later, when a run ends.
    std::uint32_t Flags() const { return flags_; }
    // The run to request once the job is loaded.
    const RunRequest& Request() const { return request_; }
    bool WantsRun() const { return request_.operation != RunOperation::kNone; }
    // "-m" with a run: the main window starts minimised.
    bool Minimize() const { return WantsRun() && request_.minimize; }

    // The consistency check after the job file has been loaded: only for
    // interactive use.
    bool ChecksConsistencyAfterLoad(const CSettings& settings) const;

    // The job file could not be loaded.
    // Countdown of the error box: 10 seconds when quiet or a power bit is
    // set, else 0 (it waits for OK).
    int LoadErrorSeconds() const;
    // The power-state countdown follows the error box.
    bool PowerCountdownAfterLoadError() const;
    // The program ends after the error (and the power state): "-x" with a
    // run.
    bool QuitsAfterLoadError() const;
    // After a power state was applied on the error path the program ends
    // when that state was power-off.
    bool QuitsAfterPowerState() const;

private:
    TextId errorTextId_{};
    std::string jobFile_;
    std::uint32_t flags_ = 0;
    RunRequest request_;
};

}  // namespace vm
