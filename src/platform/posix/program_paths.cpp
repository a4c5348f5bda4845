/*
 * Finds the running program's path and the per-user settings directory, and creates directory
 * chains. Each function reports failure as an empty string or false.
 */
#include "platform/program_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vm {

std::string ProgramPath() {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0)
        return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

std::string UserSettingsDirectory() {
    std::string base;
    // Only an absolute value counts. An empty or relative XDG_CONFIG_HOME falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::string(home) + "/.config";
    } else {
        // Never a shared directory such as /tmp, where others could plant
        // settings, nor one relative to wherever we happen to run.
        return {};
    }
    if (base.back() != '/')
        base += '/';
    return base + "Vaultmoor/";
}

bool CreateDirectories(const std::string& path) {
    if (path.empty())
        return false;
    // Each prefix ending before a '/', then the whole path, is created parent first. For "/a/b",
    // mkdir sees "/a" and then "/a/b". Starting at 1 skips "/" alone.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string level = path.substr(0, pos);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    // EEXIST also comes when a plain file holds the name, so the result must be checked to be a
    // directory.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace vm
