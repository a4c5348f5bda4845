#pragma once

#include <string>

#include "engine/folder_array.h"
#include "platform/file_system.h"

namespace vm {

// A folder's record: its attribute query (Valid tells whether it succeeded;
// a failed one leaves the attributes zero) and its streams. A symbolic link
// is described as itself.
CFolderInfo ReadFolderInfo(const std::string& path);

// The same for a folder whose attributes are already known, so that only
// its streams are read.
CFolderInfo FolderInfoOf(const std::string& path, const FileInfo& info);
// The same for a folder held open, whose streams are read through its
// handle rather than its path.
CFolderInfo FolderInfoOf(const std::string& path, const FileInfo& info,
                         const CDirectoryHandle& folder);
// The record of a folder held open: its attributes and streams read through
// the handle.
CFolderInfo ReadFolderInfo(const std::string& path, const CDirectoryHandle& folder);

}  // namespace vm
