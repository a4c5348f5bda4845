#pragma once

#include <string>
#include <string_view>

namespace vm {

// A link on the user's desktop that starts a program with arguments: a
// Desktop Entry file on POSIX, a shell link (.lnk) on Windows.
struct DesktopLinkFile {
    std::string name;              // the name shown; the file's name without extension
    std::string program;           // full path of the program it starts
    std::string arguments;         // what follows the program on its command line
    std::string workingDirectory;  // empty: none
    std::string description;       // empty: none
};

// The file name extension of such links: ".desktop" or ".lnk".
std::string_view DesktopLinkExtension();

// One argument quoted for a link's command line: in double quotes, on POSIX
// with '"', '`', '$' and '\' preceded by a backslash (as the command of a
// launcher wants it).
std::string QuoteLinkArgument(std::string_view argument);

// Writes the link file `path` (its directory exists), replacing one of that
// name. Returns 0 or the system error code.
int WriteDesktopLink(const std::string& path, const DesktopLinkFile& link);

// The user's desktop directory without trailing separator: on POSIX as
// xdg-user-dir names it, from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config
// when the variable holds no absolute path), else ~/Desktop; on Windows the
// shell's desktop folder. Empty when there is none.
std::string UserDesktopDirectory();

#ifndef _WIN32
// The launcher's "Exec" value of a command: every '%' doubled (a single one
// would start a field code), then escaped as a string value.
std::string DesktopExecValue(std::string_view command);
// A text as a string value of a Desktop Entry file: backslash, line breaks,
// tabs and carriage returns escaped, a leading space as "\s".
std::string DesktopEntryValue(std::string_view text);
// The whole Desktop Entry file of a link.
std::string DesktopEntryText(const DesktopLinkFile& link);
// The user's desktop directory from the text of "user-dirs.dirs": the last
// XDG_DESKTOP_DIR line whose value is "$HOME/..." or an absolute path.
// Without trailing '/'; empty when the text names none.
std::string DesktopDirectoryFromUserDirs(std::string_view userDirs, const std::string& home);
#endif

}  // namespace vm
