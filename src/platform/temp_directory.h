#pragma once

#include <string>
#include <string_view>

namespace vm {

// Creates a new directory that only its owner may enter, with a unique name
// that begins with `prefix`, in the system's directory for temporary files
// ($TMPDIR, else /tmp), and sets `path` to it, ending in the separator.
// Files with fixed names are safe in it from other users of that shared
// directory. Returns 0 or the system error code.
int CreatePrivateTempDirectory(std::string_view prefix, std::string& path);

}  // namespace vm
