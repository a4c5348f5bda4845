#pragma once

#include <string>
#include <string_view>

namespace vm {

// The system's directory for temporary files: $TMPDIR, else /tmp.
std::string TempDirectory();

// Creates an empty file with a unique name that begins with `prefix` in the
// temporary directory, readable and writable by its owner only, and sets
// `path` to it. Returns 0 or the system error code.
int CreateTempFile(std::string_view prefix, std::string& path);

// Creates a new directory that only its owner may enter, with a unique name
// that begins with `prefix`, in the temporary directory, and sets `path` to
// it, ending in the separator. Files with fixed names are safe in it from
// other users of that shared directory. Returns 0 or the system error code.
int CreatePrivateTempDirectory(std::string_view prefix, std::string& path);

}  // namespace vm
