// vaultmoor-cli: runs a backup job from a terminal, a script or cron.

#include <atomic>
#include <clocale>
#include <string>
#include <vector>

#include "app/backup_run_phases.h"
#include "app/command_line.h"
#include "app/run_request.h"
#include "app/settings_location.h"
#include "base/str_printf.h"
#include "base/string_table.h"
#include "cli/cli_options.h"
#include "cli/console_confirmation.h"
#include "cli/console_listener.h"
#include "cli/console_output.h"
#include "cli/load_failure_text.h"
#include "cli/power_countdown.h"
#include "cli/status_line.h"
#include "engine/run_controller.h"
#include "engine/run_result.h"
#include "engine/target_drive_memory.h"
#include "job/backup_job.h"
#include "platform/console.h"
#include "platform/power.h"
#include "platform/seven_zip_program.h"
#include "settings/settings.h"

namespace vm {
namespace {

std::atomic<bool> g_interrupted{false};

void OnInterrupt() {
    g_interrupted.store(true);
}

size_t TerminalWidth() {
    if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && std::atoi(columns) > 20)
        return static_cast<size_t>(std::atoi(columns));
    return 120;
}

// Settings from --settings, else from the usual place; a missing file gives
// the defaults and is never created here.
CSettings LoadSettings(const CliOptions& options) {
    CSettings settings;
    std::string path = options.settingsFile;
    if (path.empty()) {
        const StartupValues startup = DetermineStartupValues();
        path = startup.settingsPath;
        if (path.empty() && startup.userSettingsDirectory.empty())
            ConsoleOutput::Instance().Error(
                "Neither HOME nor XDG_CONFIG_HOME is set: no user settings, using the "
                "default settings.");
        // Without a settings file the defaults count; files kept beside the
        // settings (the drives of the targets) still go to their place.
        if (path.empty() && !startup.userSettingsDirectory.empty())
            path = startup.userSettingsDirectory + kSettingsFileName;
    }
    if (!path.empty() && !settings.Load(path, kConsoleScreen) && !options.settingsFile.empty())
        ConsoleOutput::Instance().Error("Cannot read the settings file " + path + " (" +
                                        LoadFailureText(settings.LastLoadError()) +
                                        "); using the default settings.");
    return settings;
}

// Seconds of the countdown before the power state changes.
constexpr int kPowerCountdownSeconds = 15;

// Unattended runs end with the power state their options ask for, whether the
// run went well, failed, was cancelled at a confirmation or never started
// because its job could not be loaded; only Ctrl-C (before or during the
// countdown) keeps the computer on.
void ChangePowerState(RunOptions runOptions) {
    const RunOptions power = StrongestPowerOption(runOptions);
    if (power == RunOptions::kNone || g_interrupted.load())
        return;
    if (RunPowerCountdown(power, kPowerCountdownSeconds, g_interrupted)) {
        const auto manager = CreateSystemPowerManager();
        ApplyPowerState(Bits(power), *manager);
    }
}

// Follows a run on the console, on the main thread: the status line, the
// confirmation lists and the end of the worker.
class ConsoleRunView : public RunListener {
public:
    ConsoleRunView(RunController& controller, const CBackupJob& job, const CliOptions& options,
                   bool interactive)
        : controller_(controller), job_(job), options_(options), interactive_(interactive) {}

    void Status(TextId textId) override {
        view_.statusTextId = textId;
        if (!out_.IsTerminal())
            out_.Status(std::string(LoadText(textId)));
        RefreshStatusLine();
    }
    void DirectoryChanged() override { view_.directory = controller_.State().CurrentDirectory(); }
    void StatisticsChanged() override { RefreshStatusLine(); }
    void Progress(int percent) override { view_.percentage = percent; }
    void ConfirmationRequested(RunOperation step) override {
        RunState& run = controller_.State();
        const bool cleanup = step == RunOperation::kCleanup;
        ConfirmationContext context{cleanup,
                                    cleanup ? job_.cleanupConfirmation : job_.backupConfirmation,
                                    options_.yes, interactive_};
        std::string why;
        const std::int32_t answer =
            AskConfirmation(cleanup ? run.deleteList : run.copyList, context, why);
        if (answer == kAnswerCancelAll && !why.empty())
            out_.Error("Run cancelled at the " + std::string(cleanup ? "cleanup" : "backup") +
                       " confirmation: " + why + ".");
        controller_.SetConfirmationAnswer(answer);
    }
    void Finished(int /*resultCode*/) override { finished_ = true; }
    void Ended() override {}
    void ShowMessageBox(const std::string& /*text*/, TextId /*captionId*/) override {}

    bool IsFinished() const { return finished_; }
    TextId StatusTextId() const { return view_.statusTextId; }

private:
    void RefreshStatusLine() {
        if (out_.IsTerminal() && view_.statusTextId != TextId{})
            out_.Status(FormatStatusLine(view_, controller_.State().Statistics(), TerminalWidth()));
    }

    ConsoleOutput& out_ = ConsoleOutput::Instance();
    RunController& controller_;
    const CBackupJob& job_;
    const CliOptions& options_;
    const bool interactive_;
    StatusView view_;
    bool finished_ = false;
};

// Runs the job and follows it on the console until it ends.
int RunJob(const CBackupJob& job, const CSettings& settings, const CliOptions& options,
           const RunRequest& request, std::string& logPath, TextId& finalStatusId,
           std::string& resultMessage, bool& driveMissing) {
    ConsoleOutput& out = ConsoleOutput::Instance();
    ConsoleListener listener;
    CBackupRunPhases phases(settings);
    RunController controller(listener, phases);
    if (!controller.Start(job, request.operation, request.options))
        return kResultAborted;

    ConsoleRunView view(controller, job, options, out.IsTerminal() && StdinIsTerminal());
    bool stopRequested = false;
    while (!view.IsFinished()) {
        if (g_interrupted.load() && !stopRequested) {
            stopRequested = true;
            out.Error("Interrupted: stopping the run...");
            controller.RequestStop();
        }
        listener.DeliverNext(view, std::chrono::milliseconds(100));
    }
    controller.Shutdown();
    out.FinishStatus();
    const RunState& run = controller.State();
    logPath = phases.LogFilePath();
    resultMessage = run.resultMessage;
    driveMissing = run.targetDriveMissing;
    finalStatusId = view.StatusTextId();
    return controller.WorkerResult();
}

int Main(int argc, char** argv) {
    // A reader of our output that goes away must not end a backup: writes
    // then fail with EPIPE, and ConsoleOutput stops writing.
    IgnoreBrokenPipe();
    std::setlocale(LC_ALL, "");
    ConsoleOutput& out = ConsoleOutput::Instance();

    CliOptions options;
    std::string error;
    if (!ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        out.Error("vaultmoor-cli: " + error);
        out.Error("Try 'vaultmoor-cli --help'.");
        return kExitUsage;
    }
    if (options.help) {
        out.Line(CliUsage());
        return 0;
    }
    if (options.version) {
        out.Line("vaultmoor-cli " VM_VERSION);
        return 0;
    }

    RunRequest request = RunRequestFromFlags(options.flags);
    if (options.rebuildArchives)
        request.options |= RunOptions::kRebuildArchives;
    out.SetQuiet(HasAny(request.options, RunOptions::kQuiet));

    InstallInterruptHandler(OnInterrupt);
    const CSettings settings = LoadSettings(options);
    CBackupJob job;
    if (int loadError = 0; !job.Load(options.jobFile, loadError)) {
        out.Error(StrPrintf(std::string(LoadText(TextId::kJobLoadError)).c_str(),
                            options.jobFile.c_str()) +
                  ": " + LoadFailureText(loadError));
        ChangePowerState(request.options);
        return kExitNoJob;
    }

    if (options.targetMoved)
        CTargetDriveMemory(CTargetDriveMemory::FileBeside(settings.Path())).Forget(job.jobPath);

    if (job.compressionEnable && FindSevenZipProgram().empty()) {
        out.Error(SevenZipMissingText());
        ChangePowerState(request.options);
        return kExitNoSevenZip;
    }

    std::string logPath;
    TextId finalStatusId{};
    std::string resultMessage;
    bool driveMissing = false;
    const int result = RunJob(job, settings, options, request, logPath, finalStatusId,
                              resultMessage, driveMissing);

    // The final status with the result text, as the run window shows it; the
    // message a window would show in a box for target problems goes to
    // standard error unless the run is quiet.
    const std::string summary =
        std::string(LoadText(finalStatusId)) + " (" + RunResultText(result) + ")";
    if (result == kResultNoError)
        out.Line(summary);
    else
        out.Error(summary);
    if (const TextId messageId = RunResultMessageId(result);
        messageId != TextId{} && !IsUnattended(request.options)) {
        out.Error(resultMessage.empty() ? std::string(LoadText(messageId)) : resultMessage);
        if (driveMissing)
            out.Error(std::string(LoadText(TextId::kTargetMovedHint)));
    }
    if (!logPath.empty())
        out.Line("Log file: " + logPath);

    ChangePowerState(request.options);
    return result;
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
    return vm::Main(argc, argv);
}
