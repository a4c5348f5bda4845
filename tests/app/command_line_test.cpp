#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_request.h"
#include "base/string_table.h"

namespace vm {
namespace {

namespace f = command_line_flags;

struct ParseCase {
    const char* args;
    const char* jobFile;
    std::uint32_t flags;
    int result;
};

TEST(ParseCommandLine, GrammarAndErrors) {
    const ParseCase cases[] = {
        // Interactive use with the default job.
        {"", "", 0, kCommandLineOk},
        {"    ", "", 0, kCommandLineOk},
        // Order and case of the options do not matter; repeats have no effect.
        {"job.vmj -b -q", "job.vmj", f::kBackup | f::kQuiet, kCommandLineOk},
        {"-B -Q job.vmj", "job.vmj", f::kBackup | f::kQuiet, kCommandLineOk},
        {"  job.vmj   -b  ", "job.vmj", f::kBackup, kCommandLineOk},
        {"-b -b -B job.vmj", "job.vmj", f::kBackup, kCommandLineOk},
        {"job.vmj -b -c -q -x -m -PS -Ph -pO", "job.vmj", 0xFF, kCommandLineOk},
        // Quotes keep spaces; the quote characters are not part of the name.
        {"\"/home/u/My Jobs/daily.vmj\" -b", "/home/u/My Jobs/daily.vmj", f::kBackup,
         kCommandLineOk},
        {"ab\"cd\"", "abcd", 0, kCommandLineOk},
        {"/jobs/\"my job\".vmj", "/jobs/my job", 0, kCommandLineMultipleJobFiles},
        // A missing closing quote takes the rest of the line.
        {"\"job file.vmj", "job file.vmj", 0, kCommandLineOk},
        {"\"job file.vmj -b", "job file.vmj -b", 0, kCommandLineOk},
        // Only the space separates; a tab is part of the token.
        {"job.vmj\t-b", "job.vmj\t-b", 0, kCommandLineOk},
        // A quoted option is still an option.
        {"\"-b\" job.vmj", "job.vmj", f::kBackup, kCommandLineOk},
        // An unquoted name with a space is two job files.
        {"My Job.vmj -b", "My", 0, kCommandLineMultipleJobFiles},
        // Empty quoted token before the name stores an empty name; after it, it
        // is a second name.
        {"\"\" job.vmj", "job.vmj", 0, kCommandLineOk},
        {"job.vmj \"\"", "job.vmj", 0, kCommandLineMultipleJobFiles},
        {"\"\"", "", 0, kCommandLineOk},
        {"\"\" -b", "", f::kBackup, kCommandLineNoJobFile},
        // A run without a job file.
        {"-b", "", f::kBackup, kCommandLineNoJobFile},
        {"-c -q", "", f::kCleanup | f::kQuiet, kCommandLineNoJobFile},
        // "-x" alone asks for no run, so it needs no job file.
        {"-x -m", "", f::kExit | f::kMinimize, kCommandLineOk},
        // An unknown option stops the classification at once.
        {"-b -z job.vmj", "", f::kBackup, kCommandLineUnknownOption},
        {"job.vmj -", "job.vmj", 0, kCommandLineUnknownOption},
        {"job.vmj -bq", "job.vmj", 0, kCommandLineUnknownOption},
        {"job.vmj --b", "job.vmj", 0, kCommandLineUnknownOption},
        {"job.vmj -p", "job.vmj", 0, kCommandLineUnknownOption},
        // The first error wins.
        {"a.vmj b.vmj -z", "a.vmj", 0, kCommandLineMultipleJobFiles},
    };
    for (const ParseCase& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.result, c.result) << "[" << c.args << "]";
        EXPECT_EQ(parsed.flags, c.flags) << "[" << c.args << "]";
        EXPECT_EQ(parsed.jobFile, c.jobFile) << "[" << c.args << "]";
    }
}

TEST(TokenizeCommandLine, QuoteRules) {
    using Tokens = std::vector<std::string>;
    EXPECT_EQ(TokenizeCommandLine(""), Tokens{});
    EXPECT_EQ(TokenizeCommandLine("ab\"cd\" \"\" x"), (Tokens{"abcd", "", "x"}));
    // A closing quote ends the token, so the text after it starts a new one.
    EXPECT_EQ(TokenizeCommandLine("\"ab\"cd"), (Tokens{"ab", "cd"}));
    EXPECT_EQ(TokenizeCommandLine("\"\"\"\""), (Tokens{"", ""}));
    // An opening quote with nothing after it stores nothing.
    EXPECT_EQ(TokenizeCommandLine("x \""), Tokens{"x"});
    EXPECT_EQ(TokenizeCommandLine("\" a  b \""), Tokens{" a  b "});
}

TEST(ClassifyArguments, SplitArgumentsKeepSpacesAndMatchTheParser) {
    const ParsedCommandLine parsed = ClassifyArguments({"My Job.vmj", "-B", "-po"});
    EXPECT_EQ(parsed.result, kCommandLineOk);
    EXPECT_EQ(parsed.jobFile, "My Job.vmj");
    EXPECT_EQ(parsed.flags, f::kBackup | f::kPowerOff);

    EXPECT_EQ(ClassifyArguments({"a.vmj", ""}).result, kCommandLineMultipleJobFiles);
    EXPECT_EQ(ClassifyArguments({"", "a.vmj"}).jobFile, "a.vmj");
    EXPECT_EQ(ClassifyArguments({}), ParsedCommandLine{});

    for (const char* args : {"job.vmj -b -q", "-b -z x", "a b", "\"\" -c", "-x"}) {
        EXPECT_EQ(ClassifyArguments(TokenizeCommandLine(args)), ParseCommandLine(args)) << args;
    }
}

TEST(ParseCommandLine, ResultCodesHaveTheirMessages) {
    EXPECT_EQ(CommandLineResultTextId(kCommandLineOk), TextId{});
    EXPECT_EQ(CommandLineResultTextId(42), TextId{});
    EXPECT_EQ(LoadText(CommandLineResultTextId(kCommandLineUnknownOption)),
              "Unknown command line option.");
    EXPECT_EQ(LoadText(CommandLineResultTextId(kCommandLineNoJobFile)), "Job file not specified.");
    EXPECT_EQ(LoadText(CommandLineResultTextId(kCommandLineMultipleJobFiles)),
              "Multiple job files specified.\nUse quotation marks for job file\nnames that "
              "contain spaces.");
}

struct RequestCase {
    const char* args;
    RunRequest request;
};

TEST(RunRequestFromFlags, OptionsCountOnlyWithARun) {
    using o = RunOptions;
    using op = RunOperation;
    const RequestCase cases[] = {
        {"", {op::kNone, o::kNone, false}},
        {"job.vmj -q -ps", {op::kNone, o::kNone, false}},
        {"job.vmj -m", {op::kNone, o::kNone, false}},
        {"job.vmj -x", {op::kNone, o::kNone, false}},
        {"job.vmj -b -x", {op::kBackup, o::kExitWhenDone, false}},
        {"job.vmj -c -m", {op::kCleanup, o::kNone, true}},
        {"job.vmj -b -c -q", {op::kBackupAndCleanup, o::kQuiet, false}},
        {"-b -c -q -x -m -ps -ph -po job.vmj",
         {op::kBackupAndCleanup, o::kExitWhenDone | o::kQuiet | o::kPowerBits, true}},
        {"job.vmj -b -ph -po", {op::kBackup, o::kHibernate | o::kPowerOff, false}},
    };
    for (const RequestCase& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        ASSERT_EQ(parsed.result, kCommandLineOk) << c.args;
        const RunRequest request = RunRequestFromFlags(parsed.flags);
        EXPECT_EQ(request.operation, c.request.operation) << c.args;
        EXPECT_EQ(request.options, c.request.options) << c.args;
        EXPECT_EQ(request.minimize, c.request.minimize) << c.args;
        // "Rebuild all archives" never comes from the command line.
        EXPECT_FALSE(HasAny(request.options, o::kRebuildArchives)) << c.args;
    }
}

TEST(StrongestPowerOption, PowerOffThenHibernateThenStandby) {
    using o = RunOptions;
    EXPECT_EQ(
        StrongestPowerOption(RunRequestFromFlags(ParseCommandLine("j -b -ph -po").flags).options),
        o::kPowerOff);
    EXPECT_EQ(StrongestPowerOption(o::kStandby | o::kHibernate), o::kHibernate);
    EXPECT_EQ(StrongestPowerOption(o::kStandby | o::kQuiet), o::kStandby);
    EXPECT_EQ(StrongestPowerOption(o::kExitWhenDone | o::kQuiet | o::kRebuildArchives), o::kNone);

    EXPECT_TRUE(IsUnattended(o::kQuiet));
    EXPECT_TRUE(IsUnattended(o::kStandby));
    EXPECT_FALSE(IsUnattended(o::kExitWhenDone | o::kRebuildArchives));
}

}  // namespace
}  // namespace vm
