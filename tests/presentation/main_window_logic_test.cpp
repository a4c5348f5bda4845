// The small decisions of the main window: the save question, the caption,
// the command line at start and the end of a run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/run_options.h"
#include "presentation/main_window/command_line_start.h"
#include "presentation/main_window/main_window_title.h"
#include "presentation/main_window/save_question.h"
#include "presentation/run/run_end_decision.h"
#include "settings/settings.h"

namespace vm {
namespace {

// StepFor combines the answer with whether the job already has a path. Yes saves to that path, or
// falls back to Save As without one; no proceeds and cancel stops, whatever the path.
TEST(SaveQuestion, AnswersLeadToTheirSteps) {
    using A = CSaveQuestion::Answer;
    using S = CSaveQuestion::Step;
    struct Case {
        A answer;
        bool hasPath;
        S step;
    };
    const Case cases[] = {
        {A::kYes, true, S::kSaveToPath}, {A::kYes, false, S::kSaveAs},
        {A::kNo, true, S::kProceed},     {A::kNo, false, S::kProceed},
        {A::kCancel, true, S::kStop},    {A::kCancel, false, S::kStop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSaveQuestion::StepFor(c.answer, c.hasPath), c.step)
            << static_cast<int>(c.answer) << " " << c.hasPath;
    // MustAsk asks only when it is passed true.
    EXPECT_FALSE(CSaveQuestion::MustAsk(false));
    EXPECT_TRUE(CSaveQuestion::MustAsk(true));
}

TEST(MainWindowTitle, PathOrUntitled) {
    // An empty path shows "Untitled" after the program name; a path with spaces is shown whole.
    EXPECT_EQ(MainWindowTitle(""), "Vaultmoor - Untitled");
    EXPECT_EQ(MainWindowTitle("/home/u/jobs/daily backup.vmj"),
              "Vaultmoor - /home/u/jobs/daily backup.vmj");
}

namespace f = command_line_flags;
using o = RunOptions;

// One command line together with everything the start should derive from it: the error text, job
// file, run request, window state and the handling of a load error.
struct StartCase {
    std::vector<std::string> args;
    TextId errorText;
    const char* jobFile;
    RunOperation operation;
    RunOptions options;
    bool minimize;
    int errorSeconds;
    bool powerCountdown;
    bool quitAfterError;
    bool quitAfterPower;
};

TEST(CommandLineStart, FromArgumentsToTheRunRequest) {
    // TextId{} marks a start without an error. The switches may come before or after the job file.
    const StartCase cases[] = {
        // Interactive use with the default job.
        {{}, TextId{}, "", RunOperation::kNone, o::kNone, false, 0, false, false, false},
        // Errors: no job, no run.
        {{"-b"},
         TextId::kJobFileNotSpecified,
         "",
         RunOperation::kNone,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
        {{"-b", "-z", "job.vmj"},
         TextId::kUnknownCommandLineOption,
         "",
         RunOperation::kNone,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
        {{"a.vmj", "b.vmj", "-b"},
         TextId::kMultipleJobFiles,
         "",
         RunOperation::kNone,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
        // A job without a run ignores the run options and "-m".
        {{"job.vmj", "-q", "-ps"},
         TextId{},
         "job.vmj",
         RunOperation::kNone,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
        {{"job.vmj", "-m"},
         TextId{},
         "job.vmj",
         RunOperation::kNone,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
        {{"job.vmj", "-x"},
         TextId{},
         "job.vmj",
         RunOperation::kNone,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
        // Runs.
        {{"job.vmj", "-b", "-x"},
         TextId{},
         "job.vmj",
         RunOperation::kBackup,
         o::kExitWhenDone,
         false,
         0,
         false,
         true,
         false},
        {{"-C", "-m", "job.vmj"},
         TextId{},
         "job.vmj",
         RunOperation::kCleanup,
         o::kNone,
         true,
         0,
         false,
         false,
         false},
        {{"job.vmj", "-b", "-c", "-q"},
         TextId{},
         "job.vmj",
         RunOperation::kBackupAndCleanup,
         o::kQuiet,
         false,
         10,
         false,
         false,
         false},
        {{"job.vmj", "-b", "-po"},
         TextId{},
         "job.vmj",
         RunOperation::kBackup,
         o::kPowerOff,
         false,
         10,
         true,
         false,
         true},
        {{"job.vmj", "-b", "-ps"},
         TextId{},
         "job.vmj",
         RunOperation::kBackup,
         o::kStandby,
         false,
         10,
         true,
         false,
         false},
        {{"job.vmj", "-b", "-ph", "-po", "-x"},
         TextId{},
         "job.vmj",
         RunOperation::kBackup,
         o::kHibernate | o::kPowerOff | o::kExitWhenDone,
         false,
         10,
         true,
         true,
         true},
        {{"My Jobs/daily.vmj", "-b"},
         TextId{},
         "My Jobs/daily.vmj",
         RunOperation::kBackup,
         o::kNone,
         false,
         0,
         false,
         false,
         false},
    };
    // The rows show the pattern. "-b", "-C" and "-b -c" pick the operation. "-q" or a power switch
    // makes a load error wait 10 seconds, and a power switch also starts a countdown. With a run,
    // "-x" quits after the error, and only the rows with "-po" quit after the power state.
    for (const StartCase& c : cases) {
        const CCommandLineStart start(c.args);
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(start.ErrorTextId(), c.errorText) << line;
        EXPECT_EQ(start.JobFile(), c.jobFile) << line;
        EXPECT_EQ(start.Request().operation, c.operation) << line;
        // WantsRun must agree with the operation in every row, so it is checked against kNone
        // instead of having a column of its own.
        EXPECT_EQ(start.WantsRun(), c.operation != RunOperation::kNone) << line;
        EXPECT_EQ(start.Request().options, c.options) << line;
        EXPECT_EQ(start.Minimize(), c.minimize) << line;
        EXPECT_EQ(start.LoadErrorSeconds(), c.errorSeconds) << line;
        EXPECT_EQ(start.PowerCountdownAfterLoadError(), c.powerCountdown) << line;
        EXPECT_EQ(start.QuitsAfterLoadError(), c.quitAfterError) << line;
        EXPECT_EQ(start.QuitsAfterPowerState(), c.quitAfterPower) << line;
    }
}

TEST(CommandLineStart, RemembersExitEvenWithoutARun) {
    const CCommandLineStart start({"job.vmj", "-x"});
    // The exit flag stays in Flags even though no run was requested, and on its own it makes the
    // end of a run quit the program.
    EXPECT_NE(start.Flags() & f::kExit, 0U);
    EXPECT_TRUE(DecideRunEnd(false, start.Flags(), o::kNone).quit);
}

TEST(CommandLineStart, ConsistencyCheckOnlyForInteractiveLoads) {
    CSettings settings;
    settings.SetCheckJobConsistencyOnLoad(true);
    // The check runs only when the setting is on and no run was requested.
    EXPECT_TRUE(CCommandLineStart({"job.vmj"}).ChecksConsistencyAfterLoad(settings));
    EXPECT_FALSE(CCommandLineStart({"job.vmj", "-b"}).ChecksConsistencyAfterLoad(settings));
    settings.SetCheckJobConsistencyOnLoad(false);
    EXPECT_FALSE(CCommandLineStart({"job.vmj"}).ChecksConsistencyAfterLoad(settings));
}

TEST(RunEndDecision, QuitPowerAndPageRefresh) {
    struct Case {
        bool quitAfterRun;
        std::uint32_t flags;
        RunOptions options;
        RunEndDecision expected;
    };
    const Case cases[] = {
        {false, 0, o::kNone, {true, false, false}},
        {false, f::kBackup, o::kQuiet, {true, false, false}},
        {false, f::kExit, o::kNone, {false, false, true}},
        {true, 0, o::kNone, {false, false, true}},
        {false, 0, o::kStandby, {true, true, false}},
        {false, f::kExit, o::kPowerOff | o::kExitWhenDone, {false, true, true}},
        // The run's own "exit when done" only closes the run window.
        {false, 0, o::kExitWhenDone, {true, false, false}},
    };
    // Quitting, whether from the command-line exit flag or from quitAfterRun, takes the place of
    // the page refresh. A power option asks for a countdown either way.
    for (const Case& c : cases) {
        const RunEndDecision d = DecideRunEnd(c.quitAfterRun, c.flags, c.options);
        EXPECT_EQ(d.refreshPages, c.expected.refreshPages) << c.flags << " " << Bits(c.options);
        EXPECT_EQ(d.powerCountdown, c.expected.powerCountdown) << c.flags << " " << Bits(c.options);
        EXPECT_EQ(d.quit, c.expected.quit) << c.flags << " " << Bits(c.options);
    }
}

}  // namespace
}  // namespace vm
