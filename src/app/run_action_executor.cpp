/*
 * Runs one pre- or post-backup action against a run. Execute wraps the run, the program's
 * placeholder values and the log path in a short-lived Context, which implements ActionRun, and
 * hands it to ExecuteAction. The Context forwards cancel, message boxes and the log copy to the
 * run, and mail and archive work to the executor's shared connection and engine. Context holds
 * only references, so it must not outlive the Execute call.
 */
#include "app/run_action_executor.h"

#include <utility>

#include "actions/action_run.h"
#include "actions/action_runner.h"
#include "base/text_id.h"
#include "engine/archive/archive_engine.h"
#include "engine/archive/archive_progress.h"
#include "engine/run_state.h"
#include "engine/scan_phases.h"
#include "log/log_builder.h"
#include "log/log_file.h"

namespace vm {

// A run as the actions see it.
class CRunActionExecutor::Context : public ActionRun {
public:
    Context(CRunActionExecutor& executor, RunState& run, const PlaceholderValues& program,
            const std::string& logFilePath)
        : executor_(executor), run_(run), program_(program), logFilePath_(logFilePath) {}

    PlaceholderValues Values() const override {
        PlaceholderValues values = RunPlaceholderValues(run_, program_);
        // The run's own values lack the log path; the caller supplies it, and it stays empty until
        // the log has been written.
        values.logFilePath = logFilePath_;
        return values;
    }
    bool IsCancelled() const override { return run_.IsCancelled(); }
    const CMailAccountMap& MailAccounts() const override { return run_.job.mailAccounts; }
    CSmtpClient& MailConnection() override { return executor_.connection_; }
    int SaveLogCopy(const std::string& path) override {
        return SaveLogText(path, BuildRunLog(run_));
    }
    int RunArchiveCommand(const std::string& currentDirectory,
                          const std::vector<std::string>& arguments) override {
        // The run's progress callback is switched off meanwhile, so that the
        // run window's figures stay as they are.
        CArchiveEngine& engine = executor_.archiveEngine_;
        engine.SetCallback({});
        const int exitCode = engine.CmdExec(currentDirectory, arguments, {});
        // The run's progress callback is reinstalled after the command, whatever exit code the
        // command returned.
        InstallArchiveProgress(engine, run_);
        return exitCode;
    }
    void ShowMessageBox(const std::string& text, TextId captionId) override {
        run_.ShowMessageBox(text, captionId);
    }

private:
    CRunActionExecutor& executor_;
    RunState& run_;
    const PlaceholderValues& program_;
    const std::string& logFilePath_;
};

CRunActionExecutor::CRunActionExecutor(CArchiveEngine& archiveEngine, SmtpClientOptions mailOptions)
    : archiveEngine_(archiveEngine), connection_(std::move(mailOptions)) {}

CRunActionExecutor::~CRunActionExecutor() = default;

void CRunActionExecutor::Execute(RunState& run, const CAction& action,
                                 const PlaceholderValues& program, const std::string& logFilePath) {
    // The context refers to this call's arguments and lives only until ExecuteAction returns.
    Context context(*this, run, program, logFilePath);
    ExecuteAction(context, action);
}

}  // namespace vm
