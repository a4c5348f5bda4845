#include "engine/confirmation_result.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/file_name.h"

namespace vm {

void KeepDirectoriesOfRemovedFiles(const CFileArray& removed, CFileArray& dirDeleteList) {
    if (removed.Empty() || dirDeleteList.Empty())
        return;
    const PathStyle style = dirDeleteList.Style();
    // The directories to keep are marked first and the list rebuilt once:
    // taking entries out one by one would move the rest of the list each
    // time.
    std::vector<bool> keep(static_cast<size_t>(dirDeleteList.Size()), false);
    bool anyKept = false;
    for (const ENTRY& entry : removed) {
        // Root + Directory of a file is the directory that holds it; of a
        // directory path it is the directory itself.
        CFileName level(CFileName(entry.Path.Str(), style).RootAndDirectory(), style);
        while (!level.Empty()) {
            const std::ptrdiff_t found = dirDeleteList.Find(level.Path());
            if (found < 0 || keep[static_cast<size_t>(found)])
                break;
            keep[static_cast<size_t>(found)] = true;
            anyKept = true;
            if (!level.ParentStep())
                break;
        }
    }
    if (!anyKept)
        return;
    CFileArray rest(style);
    rest.Reserve(static_cast<size_t>(dirDeleteList.Size()));
    for (std::ptrdiff_t i = 0; i < dirDeleteList.Size(); ++i) {
        if (!keep[static_cast<size_t>(i)])
            rest.Append(dirDeleteList[i]);
    }
    rest.Sort();  // in order already: costs nothing
    dirDeleteList = std::move(rest);
}

}  // namespace vm
