#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// What a desktop link makes the program do with its job.
struct DesktopLinkOptions {
    enum PowerState { kStandby = 0, kHibernate = 1, kPowerOff = 2 };

    bool backup = true;
    bool cleanup = false;
    bool quiet = false;
    bool minimize = false;
    bool exitWhenDone = false;
    bool setPowerState = false;
    PowerState powerState = kStandby;
};

// A launcher on the user's desktop that starts the program with a job file
// and command-line options: a Desktop Entry file "<job name>.desktop".
class CDesktopLink {
public:
    static constexpr int kDescriptionOpen = 1500;  // "Opens Vaultmoor with the backup job \"%s\""
    static constexpr int kDescriptionRun =
        1501;  // "Opens Vaultmoor and runs the backup job \"%s\""
    static constexpr int kDescriptionPowerDown =
        1502;  // "\nAfter backup, the system is powered down."
    // Launchers must be executable before desktops start them.
    static constexpr unsigned kFileMode = 0755;

    // `programPath`: the program the link starts; `jobPath`: the job's full
    // path.
    CDesktopLink(std::string programPath, std::string jobPath, const DesktopLinkOptions& options);

    // The options in the order the program documents them: "-b", "-c", "-q",
    // "-m", "-x", then the power option.
    std::vector<std::string> OptionArguments() const;
    // Everything after the program in the command: each option preceded by
    // a space, then a space and the quoted job path (" -b \"/jobs/a.vmj\"").
    std::string Arguments() const;
    // The command as the launcher runs it: the quoted program and Arguments().
    std::string Command() const;
    // The job file's name without directory and extension.
    std::string JobName() const;
    // Text 1501 when the link runs the job, else 1500, followed by 1502 when
    // the computer is powered down afterwards.
    std::string Description() const;
    // The directory of the program, ending in '/'.
    std::string WorkingDirectory() const;
    // "<job name>.desktop".
    std::string FileName() const;
    // The whole Desktop Entry file.
    std::string EntryText() const;

    // Writes the file into `desktopDirectory` (created when missing),
    // replacing one of the same name. False when any part is missing or the
    // file cannot be written.
    bool CreateIn(const std::string& desktopDirectory) const;

    // One argument quoted for the command of a launcher: in double quotes,
    // with '"', '`', '$' and '\' preceded by a backslash.
    static std::string QuoteArgument(std::string_view argument);
    // A command as the value of the launcher's "Exec" key: every '%' doubled
    // (a single one would start a field code), then escaped as a string value.
    static std::string ExecValue(std::string_view command);
    // A text as a string value of a Desktop Entry file: backslash, line
    // breaks, tabs and carriage returns escaped, a leading space as "\s".
    static std::string EscapeValue(std::string_view text);

private:
    std::string programPath_;
    std::string jobPath_;
    DesktopLinkOptions options_;
};

// The user's desktop directory from the text of "user-dirs.dirs": the last
// XDG_DESKTOP_DIR line whose value is "$HOME/..." or an absolute path.
// Without trailing '/'; empty when the text names none.
std::string DesktopDirectoryFromUserDirs(std::string_view userDirs, const std::string& home);

// The user's desktop directory as xdg-user-dir names it: from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when the variable holds no
// absolute path), else ~/Desktop. Empty when there is no home directory.
std::string UserDesktopDirectory();

}  // namespace vm
