/*
 * Asks on the console whether a backup or cleanup phase should go on, after listing its files.
 * AskConfirmation decides without asking for --yes or when there is no terminal. Otherwise it
 * prints the list and prompts in a loop. With a countdown set, the first wait is bounded, and when
 * it runs out the job's automatic choice applies through AutoContinueAnswer. why is filled only
 * for answers the user did not type.
 */
#include "cli/console_confirmation.h"

#include <cctype>
#include <cstdio>

#include "base/str_printf.h"
#include "base/string_table.h"
#include "cli/console_output.h"
#include "engine/run_state.h"
#include "log/log_text_escape.h"
#include "platform/console.h"

namespace vm {

namespace {

constexpr double kMiB = 1048576.0;

// The title that counts down to what happens when nobody answers.
TextId CountdownTitle(bool cleanup, int autoContinueAction) {
    if (autoContinueAction == CBackupJob::kAutoContinue)
        return cleanup ? TextId::kCleanupTitleContinueIn : TextId::kBackupTitleContinueIn;
    if (autoContinueAction == CBackupJob::kAutoSkipPhase)
        return cleanup ? TextId::kCleanupTitleSkipIn : TextId::kBackupTitleSkipIn;
    // Any action other than continue or skip counts down to cancelling, the same fallback
    // AutoContinueAnswer uses.
    return cleanup ? TextId::kCleanupTitleCancelIn : TextId::kBackupTitleCancelIn;
}

void ListFiles(const CFileArray& list, bool cleanup) {
    ConsoleOutput& out = ConsoleOutput::Instance();
    std::int64_t bytes = 0;
    for (const ENTRY& entry : list) {
        // %14lld right-aligns sizes of up to 14 digits. Paths pass through EscapeForLog before
        // they are printed.
        out.Line(StrPrintf("  %14lld  %s  %s", static_cast<long long>(entry.Size),
                           entry.Time.ToText("%Y-%m-%d %H:%M:%S").c_str(),
                           EscapeForLog(entry.Path).c_str()));
        bytes += entry.Size;
    }
    // Example: two files of 1048576 and 524288 bytes print "Files to copy: 2 (1.5 MiB)".
    out.Line(StrPrintf("%s: %lld (%.1f MiB)", cleanup ? "Files to delete" : "Files to copy",
                       static_cast<long long>(list.Size()), static_cast<double>(bytes) / kMiB));
}

// Reads one answer letter from standard input, waiting at most `seconds`
// (forever when 0). 0 when the time ran out, EOF at the end of input.
int ReadAnswer(int seconds) {
    if (seconds > 0) {
        if (!WaitForStdinInput(seconds))
            return 0;
    }
    char buffer[64];
    // fgets takes at most 63 characters, and the rest of a longer line stays for the next read.
    if (std::fgets(buffer, sizeof buffer, stdin) == nullptr)
        return EOF;
    // The first non-space character decides, lower-cased, so "  C" counts as 'c'. An all-blank
    // line gives '\n', which the caller does not accept as an answer.
    for (const char* c = buffer; *c != '\0'; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)))
            return std::tolower(static_cast<unsigned char>(*c));
    return '\n';
}

}  // namespace

std::int32_t AutoContinueAnswer(std::int32_t action) {
    switch (action) {
        case CBackupJob::kAutoContinue:
            return kAnswerContinue;
        case CBackupJob::kAutoSkipPhase:
            return kAnswerSkip;
        default:
            return kAnswerCancelAll;
    }
}

std::int32_t AskConfirmation(const CFileArray& list, const ConfirmationContext& context,
                             std::string& why) {
    // A countdown needs automatic continue switched on and a positive number of seconds; with 0
    // seconds the prompt waits without limit.
    const bool countdown =
        context.settings.autoContinue && context.settings.autoContinueSeconds > 0;
    // --yes takes precedence over the job's automatic choice.
    if (context.yes) {
        why = "--yes";
        return kAnswerContinue;
    }
    if (!context.interactive) {
        // Without a terminal, the automatic choice applies at once, with no countdown waited out.
        if (context.settings.autoContinue) {
            why = "no terminal: the job's automatic choice applies";
            return AutoContinueAnswer(context.settings.autoContinueAction);
        }
        why =
            "the job asks for a confirmation, but there is no terminal to ask on "
            "(use --yes to continue without asking)";
        return kAnswerCancelAll;
    }

    ConsoleOutput& out = ConsoleOutput::Instance();
    out.FinishStatus();
    out.Line(std::string(LoadText(context.cleanup ? TextId::kCleanupConfirmationTitle
                                                  : TextId::kBackupConfirmationTitle)));
    ListFiles(list, context.cleanup);
    const char* prompt = context.cleanup ? "[c]ontinue cleanup, [s]kip cleanup, cancel [a]ll? "
                                         : "[c]ontinue backup, [s]kip backup, cancel [a]ll? ";
    int secondsLeft = countdown ? context.settings.autoContinueSeconds : 0;
    for (;;) {
        if (secondsLeft > 0) {
            const TextId titleId =
                CountdownTitle(context.cleanup, context.settings.autoContinueAction);
            // Example: 3725 seconds print as 1 hour, 2 minutes and 5 seconds. The title is printed
            // only before the first prompt, since any answer sets secondsLeft to 0.
            out.Line(StrPrintf(std::string(LoadText(titleId)).c_str(), secondsLeft / 3600,
                               secondsLeft / 60 % 60, secondsLeft % 60));
        }
        out.Prompt(prompt);
        const int answer = ReadAnswer(secondsLeft);
        // 0 comes only from a timed-out wait. The newline ends the prompt line, because the user
        // never pressed Enter.
        if (answer == 0) {
            out.Prompt("\n");
            why = "countdown ended";
            return AutoContinueAnswer(context.settings.autoContinueAction);
        }
        // Any answer stops the countdown, as touching the list does.
        secondsLeft = 0;
        switch (answer) {
            case 'c':
                return kAnswerContinue;
            case 's':
                return kAnswerSkip;
            case 'a':
            // The end of input cancels everything instead of prompting again with nothing to read.
            case EOF:
                return kAnswerCancelAll;
            // Other letters and blank lines lead to another prompt, now without a countdown.
            default:
                break;
        }
    }
}

}  // namespace vm
