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
void ChangePowerState(std::uint32_t runOptions) {
    const std::uint32_t power = StrongestPowerOption(runOptions);
    if (power == 0 || g_interrupted.load())
        return;
    if (RunPowerCountdown(power, kPowerCountdownSeconds, g_interrupted)) {
        const auto manager = CreateSystemPowerManager();
        ApplyPowerState(power, *manager);
    }
}

// Runs the job and follows it on the console until it ends.
int RunJob(const CBackupJob& job, const CSettings& settings, const CliOptions& options,
           const RunRequest& request, std::string& logPath, int& finalStatusId,
           std::string& resultMessage, bool& driveMissing) {
    ConsoleOutput& out = ConsoleOutput::Instance();
    ConsoleListener listener;
    CBackupRunPhases phases(settings);
    RunController controller(listener, phases);
    if (!controller.Start(job, request.operation, request.options))
        return kResultAborted;

    const bool interactive = out.IsTerminal() && StdinIsTerminal();
    StatusView view;
    bool stopRequested = false;
    for (;;) {
        if (g_interrupted.load() && !stopRequested) {
            stopRequested = true;
            out.Error("Interrupted: stopping the run...");
            controller.RequestStop();
        }
        const auto message = listener.Next(std::chrono::milliseconds(100));
        if (!message)
            continue;
        RunState& run = controller.State();
        switch (message->message) {
            case WM_RUN_STATUS:
                view.statusTextId = static_cast<int>(message->lParam);
                if (!out.IsTerminal())
                    out.Status(std::string(LoadText(static_cast<TextId>(view.statusTextId))));
                break;
            case WM_RUN_PROGRESS:
                view.percentage = static_cast<int>(message->lParam);
                break;
            case WM_RUN_DIRECTORY:
                view.directory = run.CurrentDirectory();
                break;
            case WM_CONFIRM_BACKUP:
            case WM_CONFIRM_CLEANUP: {
                const bool cleanup = message->message == WM_CONFIRM_CLEANUP;
                ConfirmationContext context{
                    cleanup, cleanup ? job.cleanupConfirmation : job.backupConfirmation,
                    options.yes, interactive};
                std::string why;
                const std::int32_t answer =
                    AskConfirmation(cleanup ? run.deleteList : run.copyList, context, why);
                if (answer == kAnswerCancelAll && !why.empty())
                    out.Error("Run cancelled at the " +
                              std::string(cleanup ? "cleanup" : "backup") +
                              " confirmation: " + why + ".");
                controller.SetConfirmationAnswer(answer);
                break;
            }
            case WM_RUN_FINISHED:
                controller.Shutdown();
                out.FinishStatus();
                logPath = phases.LogFilePath();
                resultMessage = run.resultMessage;
                driveMissing = run.targetDriveMissing;
                finalStatusId = view.statusTextId;
                return controller.WorkerResult();
            default:
                break;
        }
        if (out.IsTerminal() && view.statusTextId != 0 &&
            (message->message == WM_RUN_STATISTICS || message->message == WM_RUN_STATUS))
            out.Status(FormatStatusLine(view, run.Statistics(), TerminalWidth()));
    }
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
        request.options |= run_options::kRebuildArchives;
    out.SetQuiet((request.options & run_options::kQuiet) != 0);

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
    int finalStatusId = 0;
    std::string resultMessage;
    bool driveMissing = false;
    const int result = RunJob(job, settings, options, request, logPath, finalStatusId,
                              resultMessage, driveMissing);

    // The final status with the result text, as the run window shows it; the
    // message a window would show in a box for target problems goes to
    // standard error unless the run is quiet.
    const std::string summary = std::string(LoadText(static_cast<TextId>(finalStatusId))) + " (" +
                                RunResultText(result) + ")";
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
