#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Job files (*.vmj) are associated with the program when their MIME type is
// defined and its default application is the association's desktop entry,
// whose command starts this program. The association helper "extbinder"
// writes and removes exactly these files.
inline constexpr char kJobMimeType[] = "application/x-vaultmoor-job";
inline constexpr char kJobMimePackage[] = "vaultmoor-job.xml";
inline constexpr char kJobDesktopEntry[] = "vaultmoor-job.desktop";
// The helper's exit code for wrong arguments.
inline constexpr int kBadArguments = 160;
// Setting this environment variable to "user" keeps even a root process to
// the per-user files (tests running as root never touch the system).
inline constexpr char kAssociationScopeVariable[] = "VAULTMOOR_ASSOCIATION_SCOPE";

// The two directories the association is written to, both ending in '/'.
struct AssociationDirs {
    std::string data;    // holds mime/packages/ and applications/
    std::string config;  // holds mimeapps.list
};

// Per user: $XDG_DATA_HOME (or ~/.local/share) and $XDG_CONFIG_HOME (or
// ~/.config). System-wide: /usr/local/share and /etc/xdg, never the package
// manager's /usr/share.
AssociationDirs UserAssociationDirs();
AssociationDirs SystemAssociationDirs();
// Whether this process writes the system-wide association: it runs as root
// and kAssociationScopeVariable does not ask for the per-user one.
bool WritesSystemAssociation();

// The helper's work: `arguments` are its command-line arguments after the
// program name ("Create" or "Delete", then the program path). Text for
// standard output is appended to `output`. Returns the exit code: 0,
// kBadArguments, or the system error code of the failing step.
int RunExtbinder(const std::vector<std::string>& arguments, const AssociationDirs& dirs,
                 std::string& output);

// Writes the MIME package, the desktop entry and the default application,
// each file atomically. Returns 0 or the error code of the first failure.
int CreateJobAssociation(const std::string& programPath, const AssociationDirs& dirs);
// Removes the MIME package (when it is missing: ENOENT and nothing else is
// touched), the desktop entry and the default application line. Returns the
// result of that last removal.
int DeleteJobAssociation(const AssociationDirs& dirs);

// The "Exec" value of the desktop entry for a program path: the path
// quoted as desktop entries require, then " %f".
std::string AssociationExecValue(std::string_view programPath);

// Whether job files open with `programPath` in the user's view: per-user
// files override system ones, as the desktop reads them ($XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, $XDG_DATA_HOME, $XDG_DATA_DIRS).
bool QueryJobAssociation(const std::string& programPath);
// The same for the running program.
bool QueryJobAssociation();

// Associates (on) or removes the association of job files with the running
// program. Per user, and as root, the files are written at once; a
// system-wide change asked for by another user runs the helper through
// pkexec and waits for it. Returns 0 or a system error code (ECANCELED when
// the authentication was dismissed, EACCES when it failed).
int ChangeJobAssociation(bool on, bool systemWide);

}  // namespace vm
