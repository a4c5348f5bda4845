#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// Writes `bytes` as the whole content of the file `path` with exactly the
// permission bits `mode` (the umask does not apply; on Windows a mode without
// the owner's write bit makes the file read-only). The bytes go to a
// temporary file beside `path`, which is flushed to the disk and then renamed
// over `path` in one step: an existing file is replaced, and on any failure
// it stays as it was and no temporary file remains. Returns 0 or the system
// error code.
int WriteWholeFile(const std::string& path, std::string_view bytes, std::uint32_t mode);

}  // namespace vm
