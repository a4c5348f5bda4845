/*
 * Parses the console runner's arguments. Long options are handled here, and every other argument
 * is collected in order and passed to ClassifyArguments, which yields the job file and the flags.
 * Help and version return before that classification, so they succeed whatever else is given.
 * Otherwise at least one of backup or cleanup must be requested.
 */
#include "cli/cli_options.h"

#include "app/command_line.h"
#include "base/string_table.h"

namespace vm {

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options,
                     std::string& error) {
    std::vector<std::string> programOptions;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Help and version only set flags here, and the loop goes on, so a later unknown long
            // option still fails.
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--yes") {
            options.yes = true;
        } else if (arg == "--rebuild-archives") {
            options.rebuildArchives = true;
        } else if (arg == "--target-moved") {
            options.targetMoved = true;
        } else if (arg == "--settings") {
            // An empty next argument counts as missing. The value is taken with ++i so that it is
            // not also collected as a program option.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                error = "--settings needs a file name.";
                return false;
            }
            options.settingsFile = args[++i];
        } else if (arg.rfind("--settings=", 0) == 0) {
            // 11 is the length of "--settings=". An empty value is accepted here and leaves
            // settingsFile empty, which means the usual location.
            options.settingsFile = arg.substr(11);
        } else if (arg.rfind("--", 0) == 0) {
            error = std::string(LoadText(TextId::kUnknownCommandLineOption));
            return false;
        } else {
            programOptions.push_back(arg);
        }
    }
    if (options.help || options.version)
        return true;

    const ParsedCommandLine parsed = ClassifyArguments(programOptions);
    if (parsed.result != kCommandLineOk) {
        error = std::string(LoadText(CommandLineResultTextId(parsed.result)));
        return false;
    }
    options.jobFile = parsed.jobFile;
    options.flags = parsed.flags;
    // Example: "-q JOBFILE" classifies without error but asks for neither backup nor cleanup, so
    // it fails here.
    if ((options.flags & (command_line_flags::kBackup | command_line_flags::kCleanup)) == 0) {
        error = "Nothing to do: give -b (backup), -c (cleanup) or both.";
        return false;
    }
    return true;
}

std::string CliUsage() {
    // The exit statuses listed here match kExitUsage (64), kExitNoJob (66) and kExitNoSevenZip
    // (69).
    return "Usage: vaultmoor-cli [options] JOBFILE\n"
           "\n"
           "Runs a Vaultmoor backup job unattended.\n"
           "\n"
           "  -b                  back up\n"
           "  -c                  clean up the backup target\n"
           "  -q                  quiet: print errors only\n"
           "  -x, -m              accepted for compatibility; no effect here\n"
           "  -ps, -ph, -po       standby, hibernate or power off after the run, also\n"
           "                      a failed or cancelled one or when the job cannot be\n"
           "                      loaded (after a 15-second countdown; Ctrl-C cancels)\n"
           "  --settings FILE     application settings file to read\n"
           "  --yes               answer every confirmation with \"continue\"\n"
           "  --rebuild-archives  repack every archive of a compressed job\n"
           "  --target-moved      the target has moved to another drive on purpose:\n"
           "                      back up there although the drive it was on at the\n"
           "                      job's last run is missing, and expect the new one\n"
           "  --help, --version\n"
           "\n"
           "Exit status: the run's result code (0 no error, 1 errors, 2-7 target\n"
           "problems, 8 target overlaps a source, 9 target not allowed, 10 invalid\n"
           "path in the job, 100 aborted), 64 for a command-line error, 66 when the job\n"
           "file cannot be loaded, 69 when a compressed job finds no 7-Zip program.\n";
}

}  // namespace vm
