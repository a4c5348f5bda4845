/*
 * Opens entries relative to an already open directory's handle and changes them through the
 * entry's own handle. OpenEntry checks the directory record and the name, builds a counted UTF-16
 * name, and calls NtCreateFile with the directory handle as root, opening a link itself rather
 * than following it. The removal and read-only functions each query the entry's handle first and
 * refuse the wrong kind of entry. Only then do they mark the entry for deletion or rewrite its
 * basic information.
 */
#include "platform/win32/entry_handle.h"

#include <winternl.h>

#include "platform/error_codes.h"
#include "platform/win32/open_directory_record.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// Setting DeleteFile only flags the entry; it disappears once every handle to it is closed, so the
// handle needs DELETE access (kRemoveAccess).
int MarkForDeletion(HANDLE entry) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition)
               ? 0
               : LastSystemError();
}

}  // namespace

int OpenEntry(const CDirectoryHandle& directory, std::string_view name, ACCESS_MASK access,
              ULONG options, CUniqueHandle& entry, ULONG disposition) {
    // Cleared up front, so every early error return leaves `entry` empty.
    entry.Reset();
    const DirectoryRecord* record = RecordOf(directory);
    if (record == nullptr)
        return err::kBadHandle;
    if (!IsSingleName(name))
        return err::kInvalidArgument;
    std::wstring wide = WideText(name);
    // UNICODE_STRING lengths are USHORT byte counts, and 0xFFFE is the largest even one. A name of
    // 32768 UTF-16 units is 65536 bytes, which is refused here instead of being truncated by the
    // cast below.
    if (wide.size() * sizeof(wchar_t) > 0xFFFE)
        return err::kNameTooLong;
    UNICODE_STRING objectName{};
    objectName.Buffer = wide.data();
    objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes{};
    // With the record's handle as root, the name resolves inside the open directory, whatever its
    // path now leads to.
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, record->handle.Get(),
                               nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE opened = nullptr;
    // FILE_SYNCHRONOUS_IO_NONALERT needs SYNCHRONIZE in the access mask. FILE_OPEN_REPARSE_POINT
    // opens a link as itself.
    const NTSTATUS result =
        NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &status, nullptr, 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition,
                     options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT |
                         FILE_SYNCHRONOUS_IO_NONALERT,
                     nullptr, 0);
    // A negative NTSTATUS is a failure; it is mapped to a Win32 code, the same space the err::
    // constants use.
    if (result < 0)
        return static_cast<int>(RtlNtStatusToDosError(result));
    entry.Reset(opened);
    return 0;
}

int RemoveOpenedFile(HANDLE entry) {
    FileInfo info;
    if (const int error = QueryHandleInfo(entry, info); error != 0)
        return error;
    if (info.type == EntryType::kDirectory)
        return err::kIsDirectory;
    // A link is deleted even when it carries the read-only attribute; only a non-link with it is
    // refused.
    if (info.type != EntryType::kSymlink && (info.attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return err::kAccessDenied;
    return MarkForDeletion(entry);
}

int RemoveOpenedDirectory(HANDLE entry) {
    FileInfo info;
    if (const int error = QueryHandleInfo(entry, info); error != 0)
        return error;
    // This tests the attribute bit, not the type, so a link that carries the directory attribute
    // passes as well.
    if ((info.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return err::kNotDirectory;
    return MarkForDeletion(entry);
}

int SetOpenedReadOnly(HANDLE entry, bool readOnly) {
    FileInfo info;
    if (const int error = QueryHandleInfo(entry, info); error != 0)
        return error;
    if (info.type == EntryType::kSymlink)
        return err::kIsSymlink;
    // Example: 0x21 (read-only | archive) cleared gives 0x20; if it was already 0x20, the check
    // below returns without a write.
    DWORD attributes = info.attributes;
    if (readOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    else
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (attributes == info.attributes)
        return 0;
    // Only the attributes a caller may set; none left means "normal". Times
    // of 0 stay as they are.
    attributes &= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                  FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic)
               ? 0
               : LastSystemError();
}

}  // namespace vm
