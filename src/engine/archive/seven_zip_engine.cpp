#include "engine/archive/seven_zip_engine.h"

#include <chrono>
#include <utility>

#include "engine/archive/archive_result.h"
#include "engine/archive/seven_zip_output.h"
#include "engine/archive/seven_zip_progress.h"
#include "platform/process.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

// Errors and messages on the standard output, the progress line alone on
// the standard error, console texts in UTF-8.
const char* const kStreamSwitches[] = {"-bso1", "-bse1", "-bsp2", "-sccUTF-8"};

// Time a stopped program gets to clean up before it is killed.
constexpr std::chrono::seconds kStopGrace(10);
constexpr int kPollMs = 100;

// 7-Zip may ask twice in one command: to open an archive with encrypted
// headers and to encrypt what it writes.
constexpr int kPasswordCopies = 2;
// The password must fit the input pipe's buffer at once.
constexpr size_t kMaxInput = 4096;

bool WritesArchive(std::string_view command) {
    return command == "a" || command == "u" || command == "d" || command == "rn";
}

bool IsPasswordSwitch(std::string_view argument) {
    return argument.size() >= 2 && argument[0] == '-' && (argument[1] == 'p' || argument[1] == 'P');
}

}  // namespace

CSevenZipEngine::CSevenZipEngine(std::string programPath) : program_(std::move(programPath)) {}

void CSevenZipEngine::SetCallback(ArchiveProgressCallback callback) {
    callback_ = std::move(callback);
}

void CSevenZipEngine::ClearFileInfo() {
    files_.clear();
    headersEncrypted_ = false;
}

int CSevenZipEngine::CmdExec(const std::string& currentDirectory,
                             const std::vector<std::string>& arguments,
                             const std::string& password) {
    failures_.clear();
    if (arguments.empty())
        return exit_code::kCommandLineError;
    const std::string command = ToLowerText(arguments.front());
    const bool listing = command == "l";
    if (listing)
        ClearFileInfo();

    // A password is never put on a command line, where every user of the
    // computer could read it; nor one that the input cannot carry as a line.
    for (const std::string& argument : arguments) {
        if (IsPasswordSwitch(argument))
            return exit_code::kCommandLineError;
    }
    if (password.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return exit_code::kCommandLineError;
    std::string input;
    for (int i = 0; i < kPasswordCopies && !password.empty(); ++i)
        input.append(password).append("\n");
    if (input.size() > kMaxInput)
        return exit_code::kCommandLineError;

    std::vector<std::string> argv{command};
    argv.insert(argv.end(), std::begin(kStreamSwitches), std::end(kStreamSwitches));
    if (listing)
        argv.emplace_back("-slt");
    if (!password.empty() && WritesArchive(command))
        argv.emplace_back("-p");
    argv.insert(argv.end(), arguments.begin() + 1, arguments.end());

    const Outcome outcome = Run(currentDirectory, argv, input);
    failures_ = ParseSevenZipFailures(outcome.output, currentDirectory);
    if (listing) {
        SevenZipListing parsed = ParseSevenZipListing(outcome.output);
        files_ = std::move(parsed.files);
        headersEncrypted_ = parsed.headersEncrypted;
    }
    return outcome.exitCode;
}

CSevenZipEngine::Outcome CSevenZipEngine::Run(const std::string& currentDirectory,
                                              const std::vector<std::string>& argv,
                                              const std::string& input) {
    Outcome outcome;
    CProcess child;
    if (program_.empty() ||
        child.Start(program_, argv, currentDirectory, CProcess::Streams::kPipes, input) != 0) {
        outcome.exitCode = exit_code::kFatalError;
        return outcome;
    }

    using Clock = std::chrono::steady_clock;
    CSevenZipProgressParser parser;
    std::vector<ArchiveProgressInfo> reports;
    std::string progress;
    bool stopped = false;
    Clock::time_point killTime;
    while (child.ReadOutput(kPollMs, outcome.output, progress)) {
        reports.clear();
        parser.Feed(progress, reports);
        progress.clear();
        for (const ArchiveProgressInfo& report : reports) {
            if (stopped || !callback_)
                break;
            child.Suspend();
            const bool stop = callback_(report);
            child.Resume();
            if (stop) {
                stopped = true;
                child.Interrupt();
                killTime = Clock::now() + kStopGrace;
            }
        }
        if (stopped && Clock::now() >= killTime)
            child.Kill();
    }

    child.Wait(CProcess::kNoLimit);
    if (child.Signal() != 0 || child.ExitCode() < 0) {
        outcome.exitCode = stopped ? exit_code::kUserStopped : exit_code::kFatalError;
    } else if (child.ExitCode() == exit_code::kUserStopped && !stopped) {
        // 7-Zip broke off by itself, for example when it asked for a password
        // that its input did not hold.
        outcome.exitCode = exit_code::kFatalError;
    } else {
        // A stop that came when 7-Zip had finished anyway leaves its result.
        outcome.exitCode = child.ExitCode();
    }
    return outcome;
}

}  // namespace vm
