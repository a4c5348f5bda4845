#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace vm {

// Shortens a path for a menu to at most `maxChars` visible characters
// (UTF-8 code points) the way the desktop's path compaction does: the start
// of the path and the file name stay, "..." replaces what lies between
// ("/home/user/.../daily.vmj"). A file name too long for that keeps only
// its start (".../a very long na..."). A path that fits is returned as it is.
std::string CompactPath(std::string_view path, std::size_t maxChars,
                        PathStyle style = PathStyle::Native());

}  // namespace vm
