#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vm {

// Operations on a directory held open, or on an entry of it, that the path
// operations of file_system.h also offer. Working through the handle spares
// the system the walk along the path, which for a deep tree is as long as
// the tree is deep. Every operation returns 0 or the system error code.

// The directory's own streams (extended attributes of the "user."
// namespace), as ListStreams, ReadStream, WriteStream and RemoveStream do
// for a path.
int ListStreams(const CDirectoryHandle& directory, std::vector<StreamInfo>& streams);
int ReadStream(const CDirectoryHandle& directory, const std::string& name, std::string& data);
int WriteStream(const CDirectoryHandle& directory, const std::string& name, std::string_view data);
int RemoveStream(const CDirectoryHandle& directory, const std::string& name);

// The directory's own times and permission bits.
int SetFileTimes(const CDirectoryHandle& directory, FileTime lastAccess, FileTime lastWrite);
int SetPermissions(const CDirectoryHandle& directory, std::uint32_t mode);

// The entry `name` of the directory, as RemoveFile, RemoveEmptyDirectory and
// SetReadOnly do for a path.
int RemoveFileAt(const CDirectoryHandle& directory, std::string_view name);
int RemoveEmptyDirectoryAt(const CDirectoryHandle& directory, std::string_view name);
int SetReadOnlyAt(const CDirectoryHandle& directory, std::string_view name, bool readOnly);

}  // namespace vm
