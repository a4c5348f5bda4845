#pragma once

#include <string>
#include <vector>

#include "actions/placeholders.h"
#include "base/text_id.h"

namespace vm {

class CMailAccountMap;
class CSmtpClient;

// What executing an action needs from the run it belongs to. The run
// implements it; every call comes from the run's worker thread.
class ActionRun {
public:
    virtual ~ActionRun() = default;

    // The values for placeholders as they stand now, the log file included
    // once it has been written.
    virtual PlaceholderValues Values() const = 0;
    // True once the run has been cancelled.
    virtual bool IsCancelled() const = 0;

    // The job's mail accounts.
    virtual const CMailAccountMap& MailAccounts() const = 0;
    // The connection that every mail of the run goes through.
    virtual CSmtpClient& MailConnection() = 0;
    // Writes the run's log once more, to `path`. Returns 0 or the system
    // error code.
    virtual int SaveLogCopy(const std::string& path) = 0;
    // Runs one archive engine command in `currentDirectory` without
    // touching the run's progress figures. Returns the engine's exit code.
    virtual int RunArchiveCommand(const std::string& currentDirectory,
                                  const std::vector<std::string>& arguments) = 0;
    // Shows an OK box, unless the run is quiet or powers the computer down.
    virtual void ShowMessageBox(const std::string& text, TextId captionId) = 0;
};

}  // namespace vm
