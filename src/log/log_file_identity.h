#pragma once

#include <string>
#include <string_view>

namespace vm {

class CDirectoryHandle;

// Whether the file at `path` reads as a log file that a run wrote: the
// UTF-8 byte-order mark followed by nothing or by the header of one of the
// log's parts, in either form. A backup copy that merely carries a log
// file's name does not.
bool HasRunLogContent(const std::string& path);
// The same for the entry `name` of the open directory `directory`. Only a
// regular file there is read; a symbolic link is never followed.
bool HasRunLogContent(const CDirectoryHandle& directory, std::string_view name);

}  // namespace vm
