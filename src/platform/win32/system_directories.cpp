#include "platform/system_directories.h"

#include "platform/win32/known_folder.h"

namespace vm {

namespace {

// The shell folders that exist, each ending in a backslash.
std::vector<std::string> Folders(std::initializer_list<const KNOWNFOLDERID*> ids) {
    std::vector<std::string> folders;
    for (const KNOWNFOLDERID* id : ids) {
        const std::string path = KnownFolderPath(*id);
        if (!path.empty())
            folders.push_back(path.back() == '\\' ? path : path + '\\');
    }
    return folders;
}

}  // namespace

std::vector<std::string> SystemTrees() {
    return Folders({&FOLDERID_Windows, &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                    &FOLDERID_ProgramData});
}

std::vector<std::string> SharedRoots() {
    // The root of the drive Windows runs from, and the folder of the users'
    // profiles. Other drives' roots stay allowed: a backup drive's root is
    // the usual target.
    std::vector<std::string> roots = Folders({&FOLDERID_UserProfiles, &FOLDERID_Public});
    const std::vector<std::string> windows = Folders({&FOLDERID_Windows});
    if (!windows.empty() && windows[0].size() >= 3 && windows[0][1] == ':')
        roots.insert(roots.begin(), windows[0].substr(0, 3));
    return roots;
}

}  // namespace vm
