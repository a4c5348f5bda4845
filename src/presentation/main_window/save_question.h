#pragma once

namespace vm {

// "The job settings have changed. Would you like to save the job file?"
// asked before a command replaces or closes the edited job.
class CSaveQuestion {
public:
    enum class Answer { kYes, kNo, kCancel };
    enum class Step {
        kProceed,     // go on with the command
        kSaveToPath,  // save to the job's own file, then go on
        kSaveAs,      // run "Save Job As", then go on (whatever it did)
        kStop,        // the command ends here
    };

    // Text and caption of the question (string-table numbers).

    // Whether the user must be asked at all.
    static bool MustAsk(bool hasChanges) { return hasChanges; }

    // What follows the user's answer. A failed or cancelled save still lets
    // the command go on.
    static Step StepFor(Answer answer, bool jobHasPath) {
        switch (answer) {
            case Answer::kYes:
                return jobHasPath ? Step::kSaveToPath : Step::kSaveAs;
            case Answer::kNo:
                return Step::kProceed;
            case Answer::kCancel:
                break;
        }
        return Step::kStop;
    }
};

}  // namespace vm
