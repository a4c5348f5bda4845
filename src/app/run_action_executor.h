#pragma once

#include <string>

#include "actions/placeholders.h"
#include "actions/smtp_client.h"
#include "job/action.h"

namespace vm {

class CArchiveEngine;
class RunState;

// Executes the pre- and post-backup actions of runs: gives the actions what
// they need from a run (placeholder values, cancel, mail accounts, the log
// written once more, the archive engine, message boxes). Keeps the one mail
// connection of the runs it serves. Used by the worker thread only.
class CRunActionExecutor {
public:
    // `archiveEngine`: the runs' engine, which zips mail attachments; it
    // must outlive the object.
    explicit CRunActionExecutor(CArchiveEngine& archiveEngine, SmtpClientOptions mailOptions = {});
    ~CRunActionExecutor();
    CRunActionExecutor(const CRunActionExecutor&) = delete;
    CRunActionExecutor& operator=(const CRunActionExecutor&) = delete;

    // `program`: the program's placeholder values; `logFilePath`: the run's
    // log file, empty until it has been written.
    void Execute(RunState& run, const CAction& action, const PlaceholderValues& program,
                 const std::string& logFilePath);

private:
    class Context;

    CArchiveEngine& archiveEngine_;
    CSmtpClient connection_;
};

}  // namespace vm
