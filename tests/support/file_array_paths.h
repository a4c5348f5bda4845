#pragma once

#include <string>
#include <vector>

#include "engine/file_array.h"

namespace vm {

// The paths of a file list in its order, for comparing lists in tests.
inline std::vector<std::string> Paths(const CFileArray& array) {
    std::vector<std::string> paths;
    for (const ENTRY& entry : array)
        paths.push_back(entry.Path.Str());
    return paths;
}

}  // namespace vm
