/*
 * Builds a desktop-entry launcher that starts the program on a job file with the chosen options,
 * and writes it into a desktop directory. The command is quoted for the Exec line, its percent
 * signs are doubled, and the whole is escaped like the other values. UserDesktopDirectory finds
 * the directory from XDG_DESKTOP_DIR in user-dirs.dirs, and otherwise uses Desktop in the home
 * directory.
 */
#include "app/desktop_link.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "job/string_table.h"
#include "platform/file_system.h"
#include "platform/home_directory.h"
#include "platform/whole_file_writer.h"

namespace vm {
namespace {

// Indexed by options_.powerState: 0 gives "-ps", 1 "-ph", 2 "-po".
constexpr char kPowerOptions[][4] = {"-ps", "-ph", "-po"};

std::string AfterLastSlash(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stops at one character, so "/" stays "/" instead of becoming empty.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of an XDG_..._DIR line: inside double quotes, a backslash takes
// the next character literally.
bool ReadQuotedValue(std::string_view line, std::string& value) {
    // Returns false when the closing quote is missing, so an unterminated value is skipped;
    // '"a\"b"' gives a"b.
    if (line.empty() || line.front() != '"')
        return false;
    value.clear();
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"')
            return true;
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        value += line[i];
    }
    return false;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

}  // namespace

CDesktopLink::CDesktopLink(std::string programPath, std::string jobPath,
                           const DesktopLinkOptions& options)
    : programPath_(std::move(programPath)), jobPath_(std::move(jobPath)), options_(options) {}

std::vector<std::string> CDesktopLink::OptionArguments() const {
    std::vector<std::string> arguments;
    // The options always come out in this order, followed by at most one power option.
    const std::pair<bool, const char*> flags[] = {{options_.backup, "-b"},
                                                  {options_.cleanup, "-c"},
                                                  {options_.quiet, "-q"},
                                                  {options_.minimize, "-m"},
                                                  {options_.exitWhenDone, "-x"}};
    for (const auto& [ticked, option] : flags) {
        if (ticked)
            arguments.emplace_back(option);
    }
    if (options_.setPowerState)
        arguments.emplace_back(kPowerOptions[options_.powerState]);
    return arguments;
}

std::string CDesktopLink::Arguments() const {
    std::string arguments;
    for (const std::string& option : OptionArguments())
        arguments += ' ' + option;
    // The job path always comes last, quoted and after a space; with no options the result is '
    // "job"'.
    return arguments + ' ' + QuoteArgument(jobPath_);
}

std::string CDesktopLink::Command() const {
    return QuoteArgument(programPath_) + Arguments();
}

std::string CDesktopLink::JobName() const {
    const std::string name = AfterLastSlash(jobPath_);
    const size_t dot = name.rfind('.');
    // A dot at position 0 is no extension: ".job" keeps its whole name, while "a.b.job" becomes
    // "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CDesktopLink::Description() const {
    // The power-down text is appended to the run or open description only when a power state is
    // set.
    const int text = options_.backup || options_.cleanup ? kDescriptionRun : kDescriptionOpen;
    std::string description = FormatText(text, JobName().c_str());
    if (options_.setPowerState)
        description += LoadText(kDescriptionPowerDown);
    return description;
}

std::string CDesktopLink::WorkingDirectory() const {
    const size_t slash = programPath_.rfind('/');
    // Keeps the trailing slash; a program path without a slash gives an empty directory.
    return slash == std::string::npos ? std::string() : programPath_.substr(0, slash + 1);
}

std::string CDesktopLink::FileName() const {
    return JobName() + ".desktop";
}

std::string CDesktopLink::EntryText() const {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeValue(JobName()) + '\n';
    if (const std::string description = Description(); !description.empty())
        text += "Comment=" + EscapeValue(description) + '\n';
    text += "Exec=" + ExecValue(Command()) + '\n';
    text += "Path=" + EscapeValue(WorkingDirectory()) + '\n';
    text += "Icon=vaultmoor\n";
    text += "Terminal=false\n";
    return text;
}

bool CDesktopLink::CreateIn(const std::string& desktopDirectory) const {
    // Refuses a program path without a slash, which would leave Path empty, and a job whose name
    // is empty, which would give the file the bare name ".desktop".
    if (programPath_.find('/') == std::string::npos || JobName().empty() ||
        desktopDirectory.empty())
        return false;
    if (CreatePath(desktopDirectory) != 0)
        return false;
    std::string path = desktopDirectory;
    if (path.back() != '/')
        path += '/';
    return WriteWholeFile(path + FileName(), EntryText(), kFileMode) == 0;
}

std::string CDesktopLink::QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        // Inside double quotes on an Exec line, these four characters need a backslash; spaces and
        // all other characters stay as they are.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string CDesktopLink::ExecValue(std::string_view command) {
    std::string doubled;
    for (const char c : command) {
        doubled += c;
        // Percent signs are doubled because Exec reads % as a field code. EscapeValue then doubles
        // the backslashes that QuoteArgument added, so a $ in a path appears in the file as \\$.
        if (c == '%')
            doubled += '%';
    }
    return EscapeValue(doubled);
}

std::string CDesktopLink::EscapeValue(std::string_view text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case ' ':
                // Readers drop the spaces after '='.
                escaped += i == 0 ? "\\s" : " ";
                break;
            default:
                escaped += text[i];
        }
    }
    return escaped;
}

std::string DesktopDirectoryFromUserDirs(std::string_view userDirs, const std::string& home) {
    static constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
    std::string directory;
    // Reads every line and keeps the last valid XDG_DESKTOP_DIR, so a later line wins. It skips
    // lines with another key, with no '=', with an unquoted or unterminated value, or with a value
    // that is neither absolute nor based on $HOME.
    while (!userDirs.empty()) {
        const size_t end = userDirs.find('\n');
        std::string_view line = TrimLeft(userDirs.substr(0, end));
        userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
        if (!line.starts_with(kKey))
            continue;
        line = TrimLeft(line.substr(kKey.size()));
        if (line.empty() || line.front() != '=')
            continue;
        std::string value;
        if (!ReadQuotedValue(TrimLeft(line.substr(1)), value))
            continue;
        // $HOME is replaced only as a whole path part: "$HOME/Desktop" with home /home/u gives
        // /home/u/Desktop, while "$HOMEX" is neither replaced nor absolute and is skipped.
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
            if (home.empty())
                continue;
            directory = WithoutTrailingSlashes(home + value.substr(5));
        } else if (value.starts_with('/')) {
            directory = WithoutTrailingSlashes(value);
        }
    }
    return directory;
}

std::string UserDesktopDirectory() {
    const std::string home = HomeDirectory();
    if (home.empty())
        return {};
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative XDG_CONFIG_HOME is ignored in favour of .config in the home
    // directory.
    std::string config =
        configHome != nullptr && configHome[0] == '/' ? configHome : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    // A missing or unreadable file reads as empty text, which finds no directory and so falls back
    // to the home directory's Desktop.
    const std::string userDirs{std::istreambuf_iterator<char>(in), {}};
    std::string directory = DesktopDirectoryFromUserDirs(userDirs, home);
    return directory.empty() ? WithoutTrailingSlashes(home) + "/Desktop" : directory;
}

}  // namespace vm
