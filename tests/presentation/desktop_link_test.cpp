/*
 * Tests that a desktop launcher built from a program path, a job file and option ticks gives the
 * expected arguments, description, file name and desktop-entry text. A parameterised table checks
 * which flags appear and their fixed order, with the quoted job path always last. Other tests read
 * a written entry back and split its Exec key, which shows that the quoting survives spaces,
 * quotes, dollar signs, backticks, backslashes, tabs and percent signs. The lookup of the desktop
 * directory is checked twice: as parsing of user-dirs text, and against the HOME and
 * XDG_CONFIG_HOME environment. CreateIn is checked on a real temporary directory for file mode,
 * replacement and failure.
 */
#include "presentation/options/desktop_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "support/desktop_entry_reader.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::ReadDesktopEntry;
using test::SplitDesktopExec;

constexpr char kProgram[] = "/usr/lib/vaultmoor/vaultmoor";
constexpr char kJob[] = "/home/ann/Jobs/Weekly.vmj";

// Fills the text for a text id with "Weekly", the stem of kJob's file name. The expected
// descriptions then match what the link derives from the job path.
std::string Sentence(TextId id) {
    return FormatText(id, "Weekly");
}

// Sets every tick explicitly. A null power leaves setPowerState off but still stores kStandby, so
// powerState always holds a defined value. Passing kStandby explicitly, as StandbyWithoutRun does,
// turns setPowerState on and yields -ps.
DesktopLinkOptions Ticked(bool backup, bool cleanup, bool quiet, bool minimize, bool exit,
                          std::optional<DesktopLinkOptions::PowerState> power) {
    DesktopLinkOptions options;
    options.backup = backup;
    options.cleanup = cleanup;
    options.quiet = quiet;
    options.minimize = minimize;
    options.exitWhenDone = exit;
    options.setPowerState = power.has_value();
    options.powerState = power.value_or(DesktopLinkOptions::kStandby);
    return options;
}

struct ArgumentCase {
    const char* name;
    DesktopLinkOptions options;
    std::string arguments;
    std::string description;
};

class DesktopLinkArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Command must be the quoted program followed directly by Arguments. Arguments therefore carries
// its own leading space, and an empty flag set still leaves the space before the quoted job.
TEST_P(DesktopLinkArgumentsTest, ArgumentsAndDescription) {
    const ArgumentCase& c = GetParam();
    const CDesktopLink link(kProgram, kJob, c.options);
    EXPECT_EQ(link.Arguments(), c.arguments);
    EXPECT_EQ(link.Command(), std::string("\"") + kProgram + "\"" + c.arguments);
    EXPECT_EQ(link.Description(), c.description);
}

// Every expected argument string ends with this: a space and then the job path in double quotes.
const std::string kQuotedJob = std::string(" \"") + kJob + "\"";

// The cases fix the flag order as -b -c -q -m -x, then -p with a letter for the power state (h, o
// or s). The description uses the run text when backup or cleanup is ticked and the open text
// otherwise. The power-down sentence is appended whenever a power state is set, even when nothing
// runs. Default options give only -b.
INSTANTIATE_TEST_SUITE_P(
    Options, DesktopLinkArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Default", DesktopLinkOptions{}, " -b" + kQuotedJob,
                     Sentence(TextId::kLinkDescriptionRun)},
        ArgumentCase{"NoneTicked", Ticked(false, false, false, false, false, std::nullopt),
                     kQuotedJob, Sentence(TextId::kLinkDescriptionOpen)},
        ArgumentCase{"CleanupOnlyRuns", Ticked(false, true, false, false, false, std::nullopt),
                     " -c" + kQuotedJob, Sentence(TextId::kLinkDescriptionRun)},
        ArgumentCase{"HibernateLast",
                     Ticked(true, false, true, false, true, DesktopLinkOptions::kHibernate),
                     " -b -q -x -ph" + kQuotedJob,
                     Sentence(TextId::kLinkDescriptionRun) +
                         std::string(LoadText(TextId::kLinkDescriptionPowerDown))},
        ArgumentCase{"EverythingInOrder",
                     Ticked(true, true, true, true, true, DesktopLinkOptions::kPowerOff),
                     " -b -c -q -m -x -po" + kQuotedJob,
                     Sentence(TextId::kLinkDescriptionRun) +
                         std::string(LoadText(TextId::kLinkDescriptionPowerDown))},
        ArgumentCase{"StandbyWithoutRun",
                     Ticked(false, false, false, false, false, DesktopLinkOptions::kStandby),
                     " -ps" + kQuotedJob,
                     Sentence(TextId::kLinkDescriptionOpen) +
                         std::string(LoadText(TextId::kLinkDescriptionPowerDown))}),
    [](const ::testing::TestParamInfo<ArgumentCase>& param) { return param.param.name; });

// The job file name without its .vmj ending becomes both Name and the .desktop file name. In Name
// and Comment each backslash is doubled only once, because those values are not quoted command
// arguments. Path is the program's directory with its trailing separator.
TEST(DesktopLinkTest, EntryOfAPlainJob) {
    const CDesktopLink link(kProgram, "/jobs/a\\b.vmj", DesktopLinkOptions{});
    EXPECT_EQ(link.FileName(), "a\\b.desktop");
    // A backslash in a quoted argument is four in the file.
    EXPECT_EQ(DesktopEntryText(link.File()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=a\\\\b\n"
              "Comment=Opens Vaultmoor and runs the backup job \"a\\\\b\"\n"
              "Exec=\"/usr/lib/vaultmoor/vaultmoor\" -b \"/jobs/a\\\\\\\\b.vmj\"\n"
              "Path=/usr/lib/vaultmoor/\n"
              "Icon=vaultmoor\n"
              "Terminal=false\n");
}

// A round trip: the program and job paths carry spaces, double and single quotes, dollar signs,
// backticks, backslashes, a tab and percent sequences. Splitting the written Exec must give back
// exactly the original program, flags and job.
TEST(DesktopLinkTest, ExecOfAWeirdPathReadsBackAsTheOriginalArguments) {
    const std::string program = "/opt/Vault moor $1/vault`moor`";
    const std::string job = "/home/ann/My \"Jobs\"/$HOME \\ 100% done\\\\ 'n' \t%f.vmj";
    const CDesktopLink link(
        program, job, Ticked(true, false, true, false, false, DesktopLinkOptions::kHibernate));
    const auto keys = ReadDesktopEntry(DesktopEntryText(link.File()));
    ASSERT_EQ(keys.count("Exec"), 1U);
    const auto arguments = SplitDesktopExec(keys.at("Exec"));
    ASSERT_TRUE(arguments.has_value()) << keys.at("Exec");
    EXPECT_EQ(*arguments, (std::vector<std::string>{program, "-b", "-q", "-ph", job}));

    EXPECT_EQ(keys.at("Type"), "Application");
    // After reading, Name holds the tab, backslashes and percent sequences literally, because
    // reading undoes the escaping the writer applied.
    EXPECT_EQ(keys.at("Name"), "$HOME \\ 100% done\\\\ 'n' \t%f");
    EXPECT_EQ(keys.at("Comment"), link.Description());
    // A description with a power state spans two lines. Comment must still read back in full, so
    // the newline has to be escaped in the file rather than ending the key.
    EXPECT_NE(keys.at("Comment").find('\n'), std::string::npos);
    // Path is written unquoted, but its spaces and dollar sign still read back unchanged.
    EXPECT_EQ(keys.at("Path"), "/opt/Vault moor $1/");
    EXPECT_EQ(keys.at("Icon"), "vaultmoor");
    EXPECT_EQ(keys.at("Terminal"), "false");
}

// Only the final .vmj ending is dropped. The dot in the directory name and the earlier dot in the
// file name stay part of the name.
TEST(DesktopLinkTest, NameAndFileNameComeFromTheJobFileName) {
    const CDesktopLink link(kProgram, "/jobs/v1.2/Daily backup.old.vmj", DesktopLinkOptions{});
    EXPECT_EQ(link.JobName(), "Daily backup.old");
    EXPECT_EQ(link.FileName(), "Daily backup.old.desktop");
    // A leading space in the name must survive reading. Readers trim whitespace after '=', so the
    // writer has to escape it.
    const CDesktopLink leadingSpace(kProgram, "/jobs/ x.vmj", DesktopLinkOptions{});
    EXPECT_EQ(ReadDesktopEntry(DesktopEntryText(leadingSpace.File())).at("Name"), " x");
}

struct UserDirsCase {
    const char* name;
    std::string text;
    std::string desktop;
};

class DesktopDirectoryTest : public ::testing::TestWithParam<UserDirsCase> {};

// The function takes the text of the user-dirs file and the home directory, and returns an empty
// string when no usable line exists.
TEST_P(DesktopDirectoryTest, FromUserDirs) {
    EXPECT_EQ(DesktopDirectoryFromUserDirs(GetParam().text, "/home/ann"), GetParam().desktop);
}

// From the cases: a leading $HOME/ is replaced by the home directory, and a trailing slash is
// dropped. Later lines override earlier ones, and leading blanks and spaces around '=' are
// accepted. An escaped quote is unescaped. Relative values, longer variable names, commented lines
// and $HOME not followed by a slash all give an empty result.
INSTANTIATE_TEST_SUITE_P(
    Lines, DesktopDirectoryTest,
    ::testing::Values(
        UserDirsCase{"BelowHome",
                     "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                     "/home/ann/Schreibtisch"},
        UserDirsCase{"Absolute", "XDG_DESKTOP_DIR=\"/data/desk/\"", "/data/desk"},
        UserDirsCase{"HomeItself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ann"},
        UserDirsCase{"LastLineWins",
                     "XDG_DESKTOP_DIR=\"$HOME/One\"\n  XDG_DESKTOP_DIR = \"$HOME/Two\"\n",
                     "/home/ann/Two"},
        UserDirsCase{"EscapedQuote", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n",
                     "/home/ann/My \"Desk\""},
        UserDirsCase{"RelativeIgnored", "XDG_DESKTOP_DIR=\"Desktop\"\n", ""},
        UserDirsCase{"OtherVariableIgnored",
                     "XDG_DESKTOP_DIRS=\"$HOME/x\"\n#XDG_DESKTOP_DIR=\"$HOME/y\"\n"
                     "XDG_DESKTOP_DIR=\"$HOMEx\"\n",
                     ""},
        UserDirsCase{"None", "", ""}),
    [](const ::testing::TestParamInfo<UserDirsCase>& param) { return param.param.name; });

// With HOME and XDG_CONFIG_HOME pointed into a temporary directory, a missing user-dirs.dirs falls
// back to HOME/Desktop, and a written file then takes over. A failing EXPECT does not return
// early, so the environment is always restored for the later tests.
TEST(DesktopLinkTest, UserDesktopDirectoryFollowsTheConfigurationElseHomeDesktop) {
    const TempDir temp("vm_desktop_link_");
    // getenv can return null, so an unset HOME is saved as an empty string.
    const std::string saveHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The raw pointer is kept so the restore can tell an unset variable from an empty one.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saveConfig = oldConfig ? oldConfig : "";
    ::setenv("HOME", temp.PathOf("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", temp.PathOf("config").c_str(), 1);

    EXPECT_EQ(UserDesktopDirectory(), temp.PathOf("home/Desktop"));
    temp.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(UserDesktopDirectory(), temp.PathOf("home/Bureau"));

    ::setenv("HOME", saveHome.c_str(), 1);
    // The variable is unset again if it was unset before, rather than set to an empty value, which
    // could change later lookups.
    if (oldConfig != nullptr)
        ::setenv("XDG_CONFIG_HOME", saveConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// The desktop directory new/Desktop does not exist yet, so CreateIn must create the missing
// directories before writing Weekly.desktop.
TEST(DesktopLinkTest, CreateInWritesAnExecutableLauncherAndReplacesIt) {
    const TempDir temp("vm_desktop_link_");
    const std::string desktop = temp.PathOf("new/Desktop");
    const std::string path = desktop + "/Weekly.desktop";
    // A umask of 077 would strip the group and other bits from a plain create. Getting 0755 shows
    // that CreateIn sets the mode explicitly.
    const ::mode_t oldMask = ::umask(077);
    ASSERT_TRUE(CDesktopLink(kProgram, kJob, DesktopLinkOptions{}).CreateIn(desktop));
    ::umask(oldMask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755U);

    // A second link for the same job writes to the same file name. It must overwrite the old
    // entry, leaving exactly one file with the new content.
    const CDesktopLink cleanup(kProgram, kJob, Ticked(false, true, false, false, false, {}));
    ASSERT_TRUE(cleanup.CreateIn(desktop));
    EXPECT_EQ(TempDir::Read(path), DesktopEntryText(cleanup.File()));
    EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 1);

    // A regular file where the desktop's parent should be; no program path.
    temp.Write("file", "x");
    EXPECT_FALSE(cleanup.CreateIn(temp.PathOf("file/Desktop")));
    // A program path without any directory makes CreateIn return false even though the desktop
    // directory is writable.
    EXPECT_FALSE(CDesktopLink("vaultmoor", kJob, DesktopLinkOptions{}).CreateIn(desktop));
}

}  // namespace
}  // namespace vm
