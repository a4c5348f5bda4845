/*
 * Checks ParseCliOptions against a table of argument lists, each giving the outcome expected, a
 * fragment of the error text and the options expected. A failing case is checked only by that
 * fragment, and a help or version case only by those two fields. Any other case is checked by job
 * file, flag bits, settings file, yes, rebuildArchives and targetMoved.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace vm {
namespace {

namespace flags = command_line_flags;

struct OptionsCase {
    std::vector<std::string> args;
    bool ok;
    const char* error;  // a part of the message when not ok
    CliOptions expected;
};

// Leaves help, version, rebuildArchives and targetMoved at their defaults; cases that need the
// last two set them after the call.
CliOptions Expect(std::string job, std::uint32_t flagBits, std::string settings = {},
                  bool yes = false) {
    CliOptions options;
    options.jobFile = std::move(job);
    options.flags = flagBits;
    options.settingsFile = std::move(settings);
    options.yes = yes;
    return options;
}

TEST(CliOptionsTest, ReadsTheProgramsOptionsAndTheRunnersOwn) {
    CliOptions help;
    help.help = true;
    CliOptions version;
    version.version = true;
    CliOptions rebuild = Expect("j.vmj", flags::kBackup);
    rebuild.rebuildArchives = true;
    CliOptions moved = Expect("j.vmj", flags::kBackup);
    moved.targetMoved = true;

    // The cases show that options and the job file come in any order, that -C and -B count as -c
    // and -b, and that --help or --version win even over an unknown option such as -z.
    const OptionsCase cases[] = {
        {{"-b", "j.vmj"}, true, "", Expect("j.vmj", flags::kBackup)},
        {{"j.vmj", "-C", "-B"}, true, "", Expect("j.vmj", flags::kBackup | flags::kCleanup)},
        {{"-b", "-q", "-x", "-m", "-PS", "-ph", "-po", "j.vmj"},
         true,
         "",
         Expect("j.vmj", flags::kBackup | flags::kQuiet | flags::kExit | flags::kMinimize |
                             flags::kStandby | flags::kHibernate | flags::kPowerOff)},
        {{"-c", "--settings", "/etc/v.ini", "--yes", "my job.vmj"},
         true,
         "",
         Expect("my job.vmj", flags::kCleanup, "/etc/v.ini", true)},
        {{"--settings=/s.ini", "-b", "j.vmj"}, true, "", Expect("j.vmj", flags::kBackup, "/s.ini")},
        {{"-b", "--rebuild-archives", "j.vmj"}, true, "", rebuild},
        {{"--target-moved", "-b", "j.vmj"}, true, "", moved},
        // Help and version need nothing else.
        {{"--help"}, true, "", help},
        {{"-z", "--version"}, true, "", version},
        {{"-b", "-z", "j.vmj"}, false, "Unknown command line option.", {}},
        {{"-b", "--bogus", "j.vmj"}, false, "Unknown command line option.", {}},
        {{"-b"}, false, "Job file not specified.", {}},
        {{"-b", "a.vmj", "b.vmj"}, false, "Multiple job files specified.", {}},
        {{"j.vmj"}, false, "give -b (backup), -c (cleanup) or both", {}},
        {{"-q", "-x", "j.vmj"}, false, "give -b (backup), -c (cleanup) or both", {}},
        {{"-b", "j.vmj", "--settings"}, false, "--settings needs a file name.", {}},
        {{"-b", "--settings", "", "j.vmj"}, false, "--settings needs a file name.", {}},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        CliOptions options;
        std::string error;
        // ASSERT ends the whole test at the first case whose outcome is wrong, printing the
        // parser's message.
        ASSERT_EQ(ParseCliOptions(c.args, options, error), c.ok) << error;
        if (!c.ok) {
            // A substring match, so a case names only the part of the message it cares about.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(options.help, c.expected.help);
        EXPECT_EQ(options.version, c.expected.version);
        // The expected values for these cases hold only defaults in the other fields, so those
        // fields are not compared.
        if (options.help || options.version)
            continue;
        EXPECT_EQ(options.jobFile, c.expected.jobFile);
        EXPECT_EQ(options.flags, c.expected.flags);
        EXPECT_EQ(options.settingsFile, c.expected.settingsFile);
        EXPECT_EQ(options.yes, c.expected.yes);
        EXPECT_EQ(options.rebuildArchives, c.expected.rebuildArchives);
        EXPECT_EQ(options.targetMoved, c.expected.targetMoved);
    }
}

}  // namespace
}  // namespace vm
