#pragma once

#include <string>
#include <vector>

namespace vm {

class CFile;

// Writes a log text into the file `file`, open for writing and empty, and
// closes it: the UTF-8 byte-order mark and the elements as UTF-8 with CR LF
// between them and none after the last. Bytes that are not valid UTF-8 are
// written escaped. Returns 0 or the system error code of a failed write or
// close.
int WriteLogText(CFile& file, const std::vector<std::string>& elements);

// WriteLogText into the file `path`, created or truncated first. Returns 0,
// the system error code when the file cannot be created, or that of a
// failed write or close.
int SaveLogText(const std::string& path, const std::vector<std::string>& elements);

}  // namespace vm
