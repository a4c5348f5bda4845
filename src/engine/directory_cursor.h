#pragma once

#include <string>
#include <string_view>

#include "platform/directory_stack.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {

// Opens directories below one base directory one after the other, keeping
// the levels the previous directory shares with the next one open. Going
// through the directories of a tree in path order (or its reverse) thus
// opens each level about once, where opening every directory by its path
// would walk the whole path each time: for a deep tree, as often as the
// tree is deep. The levels below the base are opened by name and never
// through a symbolic link.
class CDirectoryCursor {
public:
    // With a known `baseIdentity` the base must be that directory (the one
    // the caller checked) each time it is opened.
    explicit CDirectoryCursor(PathStyle style = PathStyle::Native(), DirectoryId baseIdentity = {});

    // Opens `path`, a directory at or below `base` (`base` ends in the
    // separator): `base` by its path (a link there is followed), each level
    // below it by name. Returns 0 or the system error code
    // (err::kDirectoryReplaced for a base that is not the expected one).
    int MoveTo(const std::string& base, std::string_view path);
    // The directory of the last successful MoveTo.
    const CDirectoryHandle& Directory() const { return stack_.Top(); }
    void Close();

private:
    int OpenBase(const std::string& base);

    PathStyle style_;
    DirectoryId baseIdentity_;
    CDirectoryStack stack_;
    std::string base_;
    // The path of the directories the stack holds, ending in the separator.
    std::string path_;
};

}  // namespace vm
