/*
 * Gives a file a second name and makes written data reach the disk on Windows. A hard link is
 * tried first; on file systems that refuse links, the file is copied and the copy is flushed
 * before success is returned. Directory flushes do nothing. Two paths count as the same entry when
 * their volume serial numbers and file indexes match, with links compared as themselves.
 */
#include "platform/file_durability.h"

#include "platform/win32/system_path.h"

namespace vm {

int LinkOrCopyFile(const std::string& from, const std::string& to) {
    const std::wstring source = SystemPath(from);
    const std::wstring target = SystemPath(to);
    if (CreateHardLinkW(target.c_str(), source.c_str(), nullptr))
        return 0;
    // Any other error, such as an existing target, is returned as is and no copy is tried.
    const int error = LastSystemError();
    // FAT, exFAT and many network file systems know no hard links.
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_TOO_MANY_LINKS && error != ERROR_ACCESS_DENIED)
        return error;
    // TRUE makes the copy fail when the target already exists, so an existing file is never
    // overwritten.
    if (!CopyFileW(source.c_str(), target.c_str(), TRUE))
        return LastSystemError();
    const CUniqueHandle copy = OpenPath(target, GENERIC_WRITE, 0);
    if (!copy.Valid() || !FlushFileBuffers(copy.Get())) {
        const int flushError = LastSystemError();
        // A copy that may not have reached the disk is removed, and the flush error is returned
        // rather than the result of the delete.
        DeleteFileW(target.c_str());
        return flushError;
    }
    return 0;
}

int FlushFile(const std::string& path) {
    const CUniqueHandle file = OpenPath(SystemPath(path), GENERIC_WRITE, 0);
    if (!file.Valid())
        return LastSystemError();
    return FlushFileBuffers(file.Get()) ? 0 : LastSystemError();
}

int FlushDirectory(const std::string&) {
    // NTFS writes a directory's entries with its log; a directory cannot
    // be flushed on its own.
    return 0;
}

bool IsSameFile(const std::string& first, const std::string& second) {
    // FILE_FLAG_OPEN_REPARSE_POINT compares links rather than their targets, and backup semantics
    // lets directories be opened as well.
    const CUniqueHandle a = OpenPath(SystemPath(first), FILE_READ_ATTRIBUTES,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    const CUniqueHandle b = OpenPath(SystemPath(second), FILE_READ_ATTRIBUTES,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION two{};
    return a.Valid() && b.Valid() && GetFileInformationByHandle(a.Get(), &one) &&
           GetFileInformationByHandle(b.Get(), &two) &&
           one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
           one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

}  // namespace vm
