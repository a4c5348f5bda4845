#pragma once

#include <cstddef>
#include <string_view>

#include "platform/path_style.h"

namespace vm {

// The part of `path` after its last separator (on Windows '/' separates
// too); all of it when it has none.
inline std::string_view LastPathPart(std::string_view path, PathStyle style = PathStyle::Native()) {
    size_t start = path.size();
    while (start > 0 && !style.IsSeparator(path[start - 1]))
        --start;
    return path.substr(start);
}

}  // namespace vm
