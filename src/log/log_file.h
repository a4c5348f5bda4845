#pragma once

#include <string>
#include <vector>

namespace vm {

// Writes a log text to a file: creates or truncates it, writes the UTF-8
// byte-order mark and the elements as UTF-8 with CR LF between them and none
// after the last. Bytes that are not valid UTF-8 are written escaped.
// Returns 0, the system error code when the file cannot be created, or the
// code of a failed write or close.
int SaveLogText(const std::string& path, const std::vector<std::string>& elements);

}  // namespace vm
