#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/win32/system_path.h"

namespace vm {

// What a CDirectoryHandle holds on Windows: the open directory and its long
// path. Deletions and attribute changes reach an entry relative to the
// handle (entry_handle.h); listing, copying, streams and times go through
// the path.
struct DirectoryRecord {
    CUniqueHandle handle;
    std::wstring path;  // long form, without a trailing separator but a root's
};

inline const DirectoryRecord* RecordOf(const CDirectoryHandle& directory) {
    return static_cast<const DirectoryRecord*>(directory.NativeHandle());
}

// The long path of the entry `name` of an open directory; empty (with
// `error` set) when the directory is closed or `name` is no single name.
std::wstring EntryPath(const CDirectoryHandle& directory, std::string_view name, int& error);

// Reads the streams of the file or directory `path` (long form). Names are
// ":name", without the stream type.
int ListPathStreams(const std::wstring& path, std::vector<StreamInfo>& streams);
int ReadPathStream(const std::wstring& path, const std::string& name, std::string& data);
int WritePathStream(const std::wstring& path, const std::string& name, std::string_view data);
int RemovePathStream(const std::wstring& path, const std::string& name);

int SetPathTimes(const std::wstring& path, const FILETIME* lastAccess, const FILETIME* lastWrite);
int SetPathReadOnly(const std::wstring& path, bool readOnly);
int RemovePathFile(const std::wstring& path);
int RemovePathDirectory(const std::wstring& path);
// Details of a path without following a link at its end.
int QueryPathInfo(const std::wstring& path, FileInfo& info);

}  // namespace vm
