#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// The helper's exit code for wrong arguments.
inline constexpr int kBadArguments = 160;
// Setting this environment variable to "user" keeps even a root process (on
// Windows: any process) to the per-user association (tests running as root
// never touch the system).
inline constexpr char kAssociationScopeVariable[] = "VAULTMOOR_ASSOCIATION_SCOPE";

#ifdef _WIN32
// Job files (*.vmj) are associated with the program when the registry's
// classes root maps ".vmj" to the class "VaultmoorJob" and that class has a
// name. The association helper "Extbinder.exe" writes and removes exactly
// these keys, each with its default value:
//   .vmj                            VaultmoorJob
//   VaultmoorJob                    Vaultmoor Job
//   VaultmoorJob\shell\open\command  <program path> "%1"
//   VaultmoorJob\DefaultIcon         <program path>,1
inline constexpr char kJobExtensionKey[] = ".vmj";
inline constexpr char kJobClass[] = "VaultmoorJob";
inline constexpr char kJobClassName[] = "Vaultmoor Job";

// Where the keys are written: below `classesKey` of HKEY_LOCAL_MACHINE
// (`machine`, for everybody) or of HKEY_CURRENT_USER. The classes root shows
// the user's keys over the machine's.
struct AssociationKey {
    bool machine = true;
    std::string classesKey = "Software\\Classes";
};
using AssociationPlace = AssociationKey;

// HKEY_CURRENT_USER\Software\Classes and HKEY_LOCAL_MACHINE\Software\Classes.
AssociationKey UserAssociationKey();
AssociationKey SystemAssociationKey();
// Whether the program writes the association for everybody: always, unless
// kAssociationScopeVariable asks for the per-user one.
bool WritesSystemAssociation();

// Creates (or opens) the four keys in the order above and sets their
// values; the first key that cannot be created ends it with its error
// code. Returns 0 otherwise.
int CreateJobAssociation(const std::string& programPath, const AssociationKey& key);
// Deletes ".vmj" (when that fails: its error code, nothing else is
// touched), then the class's sub-keys and the class. Returns the result of
// deleting the class.
int DeleteJobAssociation(const AssociationKey& key);
// Whether ".vmj" maps to the class and the class has a name, below `key`.
bool QueryJobAssociation(const AssociationKey& key);

// The values of the command and the icon for a program path.
std::string AssociationCommandValue(std::string_view programPath);
std::string AssociationIconValue(std::string_view programPath);
#else
// Job files (*.vmj) are associated with the program when their MIME type is
// defined and its default application is the association's desktop entry,
// whose command starts this program. The association helper "extbinder"
// writes and removes exactly these files.
inline constexpr char kJobMimeType[] = "application/x-vaultmoor-job";
inline constexpr char kJobMimePackage[] = "vaultmoor-job.xml";
inline constexpr char kJobDesktopEntry[] = "vaultmoor-job.desktop";

// The two directories the association is written to, both ending in '/'.
struct AssociationDirs {
    std::string data;    // holds mime/packages/ and applications/
    std::string config;  // holds mimeapps.list
};
using AssociationPlace = AssociationDirs;

// Per user: $XDG_DATA_HOME (or ~/.local/share) and $XDG_CONFIG_HOME (or
// ~/.config). System-wide: /usr/local/share and /etc/xdg, never the package
// manager's /usr/share.
AssociationDirs UserAssociationDirs();
AssociationDirs SystemAssociationDirs();
// Whether this process writes the system-wide association: it runs as root
// and kAssociationScopeVariable does not ask for the per-user one.
bool WritesSystemAssociation();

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

#endif

// The helper's work: `arguments` are its command-line arguments after the
// program name ("Create" or "Delete", then the program path). Text for
// standard output is appended to `output`. Returns the exit code: 0,
// kBadArguments, or the error code of the failing step (on Windows the
// registry's).
int RunExtbinder(const std::vector<std::string>& arguments, const AssociationPlace& place,
                 std::string& output);

// Whether job files open with `programPath` in the user's view: per-user
// files override system ones, as the desktop reads them ($XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, $XDG_DATA_HOME, $XDG_DATA_DIRS). On Windows: whether the
// classes root associates job files with the program's class, whichever
// program path its command holds.
bool QueryJobAssociation(const std::string& programPath);
// The same for the running program.
bool QueryJobAssociation();

// Associates (on) or removes the association of job files with the running
// program. Per user, and as root, the files are written at once; a
// system-wide change asked for by another user runs the helper through
// pkexec and waits for it. Returns 0 or a system error code (ECANCELED when
// the authentication was dismissed, EACCES when it failed). On Windows an
// elevated administrator writes the keys at once; anybody else runs
// Extbinder.exe beside the program with the "runas" verb and gets its exit
// code (ERROR_CANCELLED when the elevation was declined).
int ChangeJobAssociation(bool on, bool systemWide);

}  // namespace vm
