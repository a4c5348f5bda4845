#pragma once

#include <string>

namespace vm {

// Whether the file at `path` reads as a log file that a run wrote: the
// UTF-8 byte-order mark followed by nothing or by the header of one of the
// log's parts, in either form. A backup copy that merely carries a log
// file's name does not.
bool HasRunLogContent(const std::string& path);

}  // namespace vm
