/*
 * Builds the text of a desktop-entry launcher from a DesktopLinkFile and writes it as an
 * executable file, and finds the user's desktop directory. Every value passes through
 * DesktopEntryValue; the Exec value first gets the program quoted by QuoteLinkArgument, then its
 * percent signs doubled by DesktopExecValue. UserDesktopDirectory reads user-dirs.dirs from the
 * config directory and hands its text to DesktopDirectoryFromUserDirs, falling back to ~/Desktop.
 */
#include "platform/desktop_link_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/home_directory.h"
#include "platform/whole_file_writer.h"

namespace vm {
namespace {

// Launchers must be executable before desktops start them.
constexpr unsigned kLauncherMode = 0755;

// A lone "/" is kept, so the root stays the root: "/home/a//" becomes "/home/a", "///" becomes
// "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of an XDG_..._DIR line: inside double quotes, a backslash takes
// the next character literally.
bool ReadQuotedValue(std::string_view line, std::string& value) {
    // False unless the text starts with a quote and a closing quote follows; a backslash as the
    // very last character is kept as it is.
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

std::string_view DesktopLinkExtension() {
    return ".desktop";
}

// The four characters escaped here keep a special meaning inside double quotes of an Exec value:
// a"b becomes "a\"b".
std::string QuoteLinkArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Exec values are unescaped twice, once as a string value and then as a quoted command, so after
// the percent doubling the backslashes that QuoteLinkArgument added are doubled again by
// DesktopEntryValue.
std::string DesktopExecValue(std::string_view command) {
    std::string doubled;
    for (const char c : command) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    return DesktopEntryValue(doubled);
}

std::string DesktopEntryValue(std::string_view text) {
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

std::string DesktopEntryText(const DesktopLinkFile& link) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + DesktopEntryValue(link.name) + '\n';
    if (!link.description.empty())
        text += "Comment=" + DesktopEntryValue(link.description) + '\n';
    // link.arguments is appended as given after the quoted program and passes through the same
    // percent doubling and escaping.
    text += "Exec=" + DesktopExecValue(QuoteLinkArgument(link.program) + link.arguments) + '\n';
    text += "Path=" + DesktopEntryValue(link.workingDirectory) + '\n';
    text += "Icon=vaultmoor\n";
    text += "Terminal=false\n";
    return text;
}

int WriteDesktopLink(const std::string& path, const DesktopLinkFile& link) {
    return WriteWholeFile(path, DesktopEntryText(link), kLauncherMode);
}

// Every line is scanned and the last valid XDG_DESKTOP_DIR line wins; empty when none is valid.
// With home "/home/a", "$HOME/Desk/" gives "/home/a/Desk", while "$HOMEX" and relative values are
// skipped.
std::string DesktopDirectoryFromUserDirs(std::string_view userDirs, const std::string& home) {
    static constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
    std::string directory;
    while (!userDirs.empty()) {
        const size_t end = userDirs.find('\n');
        std::string_view line = TrimLeft(userDirs.substr(0, end));
        // The last line may lack a newline; then all the rest is consumed.
        userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
        if (!line.starts_with(kKey))
            continue;
        line = TrimLeft(line.substr(kKey.size()));
        if (line.empty() || line.front() != '=')
            continue;
        std::string value;
        if (!ReadQuotedValue(TrimLeft(line.substr(1)), value))
            continue;
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
            // Without a home a "$HOME" value cannot be expanded, so the line is skipped and an
            // earlier result stays.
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
    // An unset or relative XDG_CONFIG_HOME falls back to ~/.config.
    std::string config =
        configHome != nullptr && configHome[0] == '/' ? configHome : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    // A missing file leaves the stream failed and the text empty, which leads to the fallback
    // below.
    const std::string userDirs{std::istreambuf_iterator<char>(in), {}};
    std::string directory = DesktopDirectoryFromUserDirs(userDirs, home);
    return directory.empty() ? WithoutTrailingSlashes(home) + "/Desktop" : directory;
}

}  // namespace vm
