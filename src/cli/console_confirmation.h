#pragma once

#include <cstdint>
#include <string>

#include "engine/file_array.h"
#include "job/backup_job.h"

namespace vm {

// How the console answers a confirmation list.
struct ConfirmationContext {
    bool cleanup = false;  // the delete list, else the copy list
    CBackupJob::Confirmation settings;
    bool yes = false;          // --yes
    bool interactive = false;  // standard input and output are terminals
};

// Asks for one confirmation list: on a terminal the files are listed and the
// user chooses continue, skip or cancel all, with the job's countdown; without
// a terminal the job's auto-continue action applies at once, and without one
// the run is cancelled. Returns kAnswerContinue, kAnswerSkip or
// kAnswerCancelAll; `why` tells the reason of an automatic answer.
std::int32_t AskConfirmation(const CFileArray& list, const ConfirmationContext& context,
                             std::string& why);

// The answer that the job's countdown gives (auto-continue action).
std::int32_t AutoContinueAnswer(std::int32_t action);

}  // namespace vm
