/*
 * Registers, removes and checks the desktop association for job files, using XDG-style
 * directories. An association has three parts: a shared-mime-info package, a hidden desktop entry,
 * and a default in mimeapps.list. Create and Delete handle these in a fixed order, and every file
 * is written with WriteFileAtomically. QueryJobAssociation searches config and data directory
 * lists in precedence order. It requires the default, a type definition and an Exec value that
 * matches this program. ChangeJobAssociation acts directly for user scope or for root; otherwise
 * it reruns a helper through pkexec and maps the helper's exit codes.
 */
#include "platform/job_association.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/error_codes.h"
#include "platform/home_directory.h"
#include "platform/process.h"
#include "platform/program_paths.h"

namespace vm {
namespace {

constexpr char kDefaultsSection[] = "[Default Applications]";
// pkexec's own exit codes.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

// Adds a trailing slash so that callers can append names; an empty path stays empty.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// An XDG base directory: the variable when it holds a full path, else the
// fallback below the home directory.
std::string BaseDirectory(const char* variable, const char* belowHome) {
    // A relative or empty value falls through to the home fallback.
    if (const char* value = std::getenv(variable); value != nullptr && *value == '/')
        return WithSlash(value);
    const std::string home = HomeDirectory();
    // Empty when the home directory is unknown; Create and Delete then return kFileNotFound.
    return home.empty() ? std::string() : WithSlash(home) + belowHome;
}

// The full paths of a colon-separated list variable, or the fallback.
std::vector<std::string> DirectoryList(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    // An unset or empty variable uses the fallback, and relative or empty items are dropped.
    // Example: "/a:rel::/b" gives "/a/" and "/b/".
    std::string_view list = value != nullptr && *value != '\0' ? value : fallback;
    std::vector<std::string> dirs;
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view item = list.substr(0, colon);
        if (item.starts_with('/'))
            dirs.push_back(WithSlash(std::string(item)));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return dirs;
}

// Reads the whole file as bytes; returns false only when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Writes a file under a temporary name in its directory and renames it over
// the old one, so that readers see either the old or the new file whole.
int WriteFileAtomically(const std::string& path, std::string_view text) {
    const size_t slash = path.rfind('/');
    // The directory must exist before mkstemp. When it cannot be made, errno is returned, or
    // kAccessDenied if errno is 0.
    if (slash == std::string::npos || !CreateDirectories(path.substr(0, slash + 1)))
        return errno != 0 ? errno : err::kAccessDenied;
    // mkstemp fills in the X's in place, so the temporary sits beside the target and the rename
    // stays within one directory.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    int result = 0;
    const char* data = text.data();
    size_t left = text.size();
    // Short writes advance the cursor and EINTR retries, until everything is written or an error
    // is recorded.
    while (left > 0 && result == 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno != EINTR) {
            result = errno;
        } else if (written > 0) {
            data += written;
            left -= static_cast<size_t>(written);
        }
    }
    // Desktop files are read by everybody, also those of the system.
    if (result == 0 && ::fchmod(fd, 0644) != 0)
        result = errno;
    // An error from close still counts, since it can report a failed write.
    if (::close(fd) != 0 && result == 0)
        result = errno;
    if (result == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        result = errno;
    // On any failure the temporary is removed and the old file is left as it was.
    if (result != 0)
        ::unlink(temporary.c_str());
    return result;
}

int RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// The directory members end in a slash, so names are appended directly.
std::string MimePackagePath(const AssociationDirs& dirs) {
    return dirs.data + "mime/packages/" + kJobMimePackage;
}
std::string DesktopEntryPath(const AssociationDirs& dirs) {
    return dirs.data + "applications/" + kJobDesktopEntry;
}
std::string MimeAppsPath(const AssociationDirs& dirs) {
    return dirs.config + "mimeapps.list";
}

// The glob pattern ties the extension to kJobMimeType.
std::string MimePackageText() {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"") +
           kJobMimeType +
           "\">\n"
           "    <comment>Vaultmoor Job</comment>\n"
           "    <icon name=\"vaultmoor\"/>\n"
           "    <glob pattern=\"*.vmj\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// NoDisplay keeps the entry out of menus while it can still open files of the type.
std::string DesktopEntryText(const std::string& programPath) {
    return std::string(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Vaultmoor\n"
               "Exec=") +
           AssociationExecValue(programPath) +
           "\n"
           "MimeType=" +
           kJobMimeType +
           ";\n"
           "NoDisplay=true\n"
           "Icon=vaultmoor\n";
}

// The shared MIME database caches the packages; a system without the tool
// still finds the type through the desktop's own reading.
void UpdateMimeDatabase(const AssociationDirs& dirs) {
    const std::string tool = FindProgram("update-mime-database");
    if (tool.empty())
        return;
    CProcess process;
    // Waits without limit so the cache is rebuilt before the next step; a failed start is ignored.
    if (process.Start(tool, {dirs.data + "mime"}, {}, CProcess::Streams::kSilent) == 0)
        process.Wait(CProcess::kNoLimit);
}

// getline drops the newlines, and a last line without one is still kept; JoinLines ends every line
// with one.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Stripping '\r' lets files with CRLF line ends match.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsSectionHeader(std::string_view line) {
    return Trimmed(line).starts_with('[');
}

// Whether the line is "<key>=..." for the key, and its value.
bool KeyValue(std::string_view line, std::string_view key, std::string_view& value) {
    // Splits at the first '=' so values may contain '='. Example: " text/x = a.desktop;b.desktop"
    // matches key "text/x" with value "a.desktop;b.desktop".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != key)
        return false;
    value = Trimmed(line.substr(equals + 1));
    return true;
}

// The first desktop entry a "Default Applications" value names.
std::string_view FirstEntry(std::string_view value) {
    // Example: "a.desktop; b.desktop;" gives "a.desktop"; a value without ';' is taken whole.
    return Trimmed(value.substr(0, value.find(';')));
}

// Visits the lines of the "Default Applications" section that set the job
// type; `visit` gets the line's index and value.
template <class Visit>
void ForEachJobDefault(const std::vector<std::string>& lines, const Visit& visit) {
    // Every header resets the flag, so keys in other sections are skipped and a repeated defaults
    // section is visited again.
    bool inDefaults = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsSectionHeader(lines[i])) {
            inDefaults = Trimmed(lines[i]) == kDefaultsSection;
            continue;
        }
        std::string_view value;
        if (inDefaults && KeyValue(lines[i], kJobMimeType, value))
            visit(i, value);
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\n");
    return text;
}

// Sets the job type's default in mimeapps.list; every other line stays.
int SetDefaultApplication(const AssociationDirs& dirs) {
    const std::string path = MimeAppsPath(dirs);
    std::string text;
    // A missing file reads as empty text, so the file is created.
    ReadFile(path, text);
    std::vector<std::string> lines = SplitLines(text);
    const std::string entry = std::string(kJobMimeType) + '=' + kJobDesktopEntry;
    bool replaced = false;
    // Every line already setting the type is rewritten, so duplicates all become the entry.
    ForEachJobDefault(lines, [&](size_t index, std::string_view) {
        lines[index] = entry;
        replaced = true;
    });
    if (!replaced) {
        // After the last non-empty line of the section, or a new section at
        // the end.
        size_t insertAt = lines.size();
        bool found = false;
        // Example: for [A], x, "", [Default Applications], k=v, "", [B], the defaults header sets
        // insertAt to 4, k=v moves it to 5, and [B] stops the scan, so the entry lands before the
        // blank line.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (IsSectionHeader(lines[i])) {
                if (found)
                    break;
                found = Trimmed(lines[i]) == kDefaultsSection;
                insertAt = i + 1;
            } else if (found && !Trimmed(lines[i]).empty()) {
                insertAt = i + 1;
            }
        }
        if (found) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        } else {
            // Separates the new section from earlier text with one blank line.
            if (!lines.empty() && !Trimmed(lines.back()).empty())
                lines.emplace_back();
            lines.emplace_back(kDefaultsSection);
            lines.push_back(entry);
        }
    }
    return WriteFileAtomically(path, JoinLines(lines));
}

// Removes the job type's default when it names our entry; ENOENT when there
// is none.
int RemoveDefaultApplication(const AssociationDirs& dirs) {
    const std::string path = MimeAppsPath(dirs);
    std::string text;
    if (!ReadFile(path, text))
        return Exists(path) ? err::kAccessDenied : err::kFileNotFound;
    std::vector<std::string> lines = SplitLines(text);
    std::vector<size_t> ours;
    ForEachJobDefault(lines, [&](size_t index, std::string_view value) {
        // Only lines whose first entry is ours are removed; another application's default stays.
        if (FirstEntry(value) == kJobDesktopEntry)
            ours.push_back(index);
    });
    if (ours.empty())
        return err::kFileNotFound;
    // Erasing from the highest index down keeps the lower indices valid.
    for (auto it = ours.rbegin(); it != ours.rend(); ++it)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*it));
    return WriteFileAtomically(path, JoinLines(lines));
}

// The "Exec" value of a desktop entry file, or nothing.
bool ExecValueOf(const std::string& path, std::string& exec) {
    std::string text;
    if (!ReadFile(path, text))
        return false;
    bool inEntry = false;
    for (const std::string& line : SplitLines(text)) {
        if (IsSectionHeader(line)) {
            inEntry = Trimmed(line) == "[Desktop Entry]";
            continue;
        }
        std::string_view value;
        // Only the first Exec inside the [Desktop Entry] group counts; keys in other groups are
        // ignored.
        if (inEntry && KeyValue(line, "Exec", value)) {
            exec = std::string(value);
            return true;
        }
    }
    return false;
}

// The job type's default application in the first mimeapps.list that names
// one, searched in the desktop's order; empty when none does.
std::string DefaultApplication(const std::vector<std::string>& configDirs,
                               const std::vector<std::string>& dataDirs) {
    // Config directories are searched before the data directories' applications folders. The first
    // readable file with any default for the type decides, even if it names another entry.
    std::vector<std::string> lists;
    for (const std::string& dir : configDirs)
        lists.push_back(dir + "mimeapps.list");
    for (const std::string& dir : dataDirs)
        lists.push_back(dir + "applications/mimeapps.list");
    for (const std::string& list : lists) {
        std::string text;
        if (!ReadFile(list, text))
            continue;
        std::string found;
        bool any = false;
        ForEachJobDefault(SplitLines(text), [&](size_t, std::string_view value) {
            // Within one file the first matching line wins.
            if (!any)
                found = std::string(FirstEntry(value));
            any = true;
        });
        if (any)
            return found;
    }
    return {};
}

}  // namespace

// Either member is empty when its variable is not absolute and the home directory is unknown.
AssociationDirs UserAssociationDirs() {
    return {BaseDirectory("XDG_DATA_HOME", ".local/share/"),
            BaseDirectory("XDG_CONFIG_HOME", ".config/")};
}

AssociationDirs SystemAssociationDirs() {
    return {"/usr/local/share/", "/etc/xdg/"};
}

// Root writes system-wide unless the scope variable is exactly "user".
bool WritesSystemAssociation() {
    const char* scope = std::getenv(kAssociationScopeVariable);
    return ::geteuid() == 0 && (scope == nullptr || std::string_view(scope) != "user");
}

std::string AssociationExecValue(std::string_view programPath) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; then the
    // value as a whole escapes every backslash once more, and '%' is
    // doubled since it starts a field code.
    std::string quoted = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    // Example: "/opt/a$b" is first quoted as "/opt/a\$b" and then written as "/opt/a\\$b" %f;
    // "/x%y" becomes "/x%%y" %f.
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    // %f passes one file path to the program.
    return value + " %f";
}

int CreateJobAssociation(const std::string& programPath, const AssociationDirs& dirs) {
    // Empty directories mean no home directory could be found.
    if (dirs.data.empty() || dirs.config.empty())
        return err::kFileNotFound;
    if (const int result = WriteFileAtomically(MimePackagePath(dirs), MimePackageText()))
        return result;
    // The database is refreshed right after the package is written, before the entry and the
    // default refer to the type.
    UpdateMimeDatabase(dirs);
    if (const int result =
            WriteFileAtomically(DesktopEntryPath(dirs), DesktopEntryText(programPath)))
        return result;
    return SetDefaultApplication(dirs);
}

int DeleteJobAssociation(const AssociationDirs& dirs) {
    if (dirs.data.empty() || dirs.config.empty())
        return err::kFileNotFound;
    // A failure to remove the package stops here and leaves the desktop entry and the default in
    // place.
    if (const int result = RemoveFile(MimePackagePath(dirs)))
        return result;
    UpdateMimeDatabase(dirs);
    // Failing to remove the entry is ignored; the result comes from removing the default.
    RemoveFile(DesktopEntryPath(dirs));
    return RemoveDefaultApplication(dirs);
}

bool QueryJobAssociation(const std::string& programPath) {
    const AssociationDirs user = UserAssociationDirs();
    std::vector<std::string> configDirs;
    if (!user.config.empty())
        configDirs.push_back(user.config);
    for (std::string& dir : DirectoryList("XDG_CONFIG_DIRS", "/etc/xdg"))
        configDirs.push_back(std::move(dir));
    std::vector<std::string> dataDirs;
    if (!user.data.empty())
        dataDirs.push_back(user.data);
    for (std::string& dir : DirectoryList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        dataDirs.push_back(std::move(dir));

    // Three checks must all pass: the default names our entry, some data directory defines the
    // type, and the first desktop entry found runs this program.
    if (DefaultApplication(configDirs, dataDirs) != kJobDesktopEntry)
        return false;
    bool typeDefined = false;
    for (const std::string& dir : dataDirs) {
        typeDefined = typeDefined || Exists(dir + "mime/packages/" + kJobMimePackage) ||
                      Exists(dir + "mime/packages/vaultmoor.xml");
    }
    if (!typeDefined)
        return false;
    // The first entry of that name is the one the desktop starts.
    for (const std::string& dir : dataDirs) {
        std::string exec;
        if (ExecValueOf(dir + "applications/" + kJobDesktopEntry, exec))
            return exec == AssociationExecValue(programPath);
    }
    return false;
}

bool QueryJobAssociation() {
    return QueryJobAssociation(ProgramPath());
}

int ChangeJobAssociation(bool on, bool systemWide) {
    const std::string programPath = ProgramPath();
    // User-scope requests, and any request by root, act directly; root asking for system-wide uses
    // the system directories.
    if (!systemWide || ::geteuid() == 0) {
        const AssociationDirs dirs =
            systemWide && ::geteuid() == 0 ? SystemAssociationDirs() : UserAssociationDirs();
        return on ? CreateJobAssociation(programPath, dirs) : DeleteJobAssociation(dirs);
    }
    const std::string pkexec = FindProgram("pkexec");
    if (pkexec.empty())
        return err::kFileNotFound;
    CProcess helper;
    // The helper beside this executable gets the action and the program path; its exit code
    // becomes the result.
    const int started = helper.Start(
        pkexec, {ProgramDirectory() + "extbinder", on ? "Create" : "Delete", programPath}, {},
        CProcess::Streams::kSilent);
    if (started != 0)
        return started;
    // A failed wait or a negative exit code maps to access denied.
    if (!helper.Wait(CProcess::kNoLimit) || helper.ExitCode() < 0)
        return err::kAccessDenied;
    // pkexec's two codes are translated; any other code passes through, so 0 means success.
    switch (helper.ExitCode()) {
        case kPkexecDismissed:
            return err::kCancelled;
        case kPkexecNotAuthorized:
            return err::kAccessDenied;
        default:
            return helper.ExitCode();
    }
}

}  // namespace vm
