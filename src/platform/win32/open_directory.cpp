/*
 * Carries out directory-handle operations on Windows through the DirectoryRecord behind a
 * CDirectoryHandle. Stream, time and permission calls take the record's long path and pass it to
 * the path-based helpers. Removals open the entry relative to the directory handle with OpenEntry,
 * then act on that opened handle. Each call returns 0 or an error code, and err::kBadHandle when
 * the handle holds no record.
 */
#include "platform/open_directory.h"

#include "platform/error_codes.h"
#include "platform/win32/entry_handle.h"
#include "platform/win32/open_directory_record.h"

namespace vm {

namespace {

// The long path of an open directory, or err::kBadHandle.
int PathOf(const CDirectoryHandle& directory, std::wstring& path) {
    // A null record means the handle is closed or was never opened.
    const DirectoryRecord* record = RecordOf(directory);
    if (record == nullptr)
        return err::kBadHandle;
    path = record->path;
    return 0;
}

}  // namespace

int ListStreams(const CDirectoryHandle& directory, std::vector<StreamInfo>& streams) {
    // Cleared before the lookup, so any failure leaves the list empty.
    streams.clear();
    std::wstring path;
    if (const int error = PathOf(directory, path); error != 0)
        return error;
    return ListPathStreams(path, streams);
}

int ReadStream(const CDirectoryHandle& directory, const std::string& name, std::string& data) {
    // Cleared first, so a failed lookup or read leaves no stale bytes.
    data.clear();
    std::wstring path;
    if (const int error = PathOf(directory, path); error != 0)
        return error;
    return ReadPathStream(path, name, data);
}

int WriteStream(const CDirectoryHandle& directory, const std::string& name, std::string_view data) {
    std::wstring path;
    if (const int error = PathOf(directory, path); error != 0)
        return error;
    return WritePathStream(path, name, data);
}

int RemoveStream(const CDirectoryHandle& directory, const std::string& name) {
    std::wstring path;
    if (const int error = PathOf(directory, path); error != 0)
        return error;
    return RemovePathStream(path, name);
}

int SetFileTimes(const CDirectoryHandle& directory, FileTime lastAccess, FileTime lastWrite) {
    const DirectoryRecord* record = RecordOf(directory);
    if (record == nullptr)
        return err::kBadHandle;
    const FILETIME access = ToFiletime(lastAccess);
    const FILETIME write = ToFiletime(lastWrite);
    // The handle was opened for listing only; times need their own access.
    return SetPathTimes(record->path, &access, &write);
}

int SetPermissions(const CDirectoryHandle& directory, std::uint32_t mode) {
    std::wstring path;
    if (const int error = PathOf(directory, path); error != 0)
        return error;
    // Only the owner-write bit counts: 0644 leaves the entry writable, while 0444 or 0555 make it
    // read-only.
    return SetPathReadOnly(path, (mode & 0200) == 0);
}

int RemoveFileAt(const CDirectoryHandle& directory, std::string_view name) {
    CUniqueHandle entry;
    // With no options the open does not demand a directory, so the entry is removed as a file.
    const int error = OpenEntry(directory, name, kRemoveAccess, 0, entry);
    return error != 0 ? error : RemoveOpenedFile(entry.Get());
}

int RemoveEmptyDirectoryAt(const CDirectoryHandle& directory, std::string_view name) {
    CUniqueHandle entry;
    // FILE_DIRECTORY_FILE makes the open fail unless the entry is a directory.
    const int error = OpenEntry(directory, name, kRemoveAccess, FILE_DIRECTORY_FILE, entry);
    return error != 0 ? error : RemoveOpenedDirectory(entry.Get());
}

int SetReadOnlyAt(const CDirectoryHandle& directory, std::string_view name, bool readOnly) {
    return directory.SetReadOnly(name, readOnly);
}

}  // namespace vm
