/*
 * Implements the Windows side of the platform's file-system layer: directory handles, path
 * queries, attribute and time changes, removal, and alternate data streams. A CDirectoryHandle
 * owns a DirectoryRecord created with new, which holds an open directory handle and its long path.
 * A sub-directory is opened either relative to that handle or by joining the stored path with a
 * single checked name. Entries are listed by path with FindFirstFileExW. File information is built
 * from the attributes, size and times, plus the reparse tag for reparse points. Most operations
 * return 0, or else a system error or err:: code.
 */
#include "platform/file_system.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

#include "platform/error_codes.h"
#include "platform/open_directory.h"
#include "platform/win32/entry_handle.h"
#include "platform/win32/open_directory_record.h"
#include "platform/win32/stream_names.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// A dir_ that is not null was created by new in KeepDirectoryRecord, and Close deletes it through
// this cast.
DirectoryRecord* AsRecord(void* dir) {
    return static_cast<DirectoryRecord*>(dir);
}

// The find functions report the directory itself and its parent as entries, and ReadEntries skips
// both. For ".", name[1] is the terminator, so the second test fails on name[1] and never reads
// name[2].
bool IsDotOrDotDot(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == L'\0') ||
           (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

// The reparse data of a link as the system returns it (the layout of
// REPARSE_DATA_BUFFER, which MinGW keeps in the driver headers).
struct ReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    // Offsets count from the start of the name buffer that follows this header (and, for symbolic
    // links, the flags), and lengths are in bytes.
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};

// The text of the link `path` (long form): its print name, or its target
// without the "\??\" prefix.
int ReadLinkText(const std::wstring& path, std::string& text) {
    text.clear();
    // The link itself is opened rather than its target, so that its reparse data can be read.
    const CUniqueHandle link = OpenPath(path, FILE_READ_ATTRIBUTES,
                                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (!link.Valid())
        return LastSystemError();
    std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &got, nullptr)) {
        const int error = LastSystemError();
        // A plain file or directory is reported as an invalid argument, the same as a reparse
        // point that is not a link.
        return error == ERROR_NOT_A_REPARSE_POINT ? err::kInvalidArgument : error;
    }
    ReparseData header{};
    // The header is copied out rather than cast, so the char buffer's alignment does not matter.
    std::memcpy(&header, buffer.data(), sizeof header);
    if (!IsLinkTag(header.tag))
        return err::kInvalidArgument;
    // Symbolic links carry a flags field before the names, junctions none.
    const std::size_t names = sizeof header + (header.tag == IO_REPARSE_TAG_SYMLINK ? 4 : 0);
    // The print name is the form meant for display; the substitute name is used only when no print
    // name is present.
    const bool usePrint = header.printLength > 0;
    const std::size_t offset = names + (usePrint ? header.printOffset : header.substituteOffset);
    const std::size_t length = usePrint ? header.printLength : header.substituteLength;
    // Refuses names that would run past the bytes actually returned. Example: a symbolic link with
    // printOffset 40 and printLength 30 needs got of at least 20 + 40 + 30 = 90.
    if (offset + length > got)
        return err::kInvalidArgument;
    // The length is in bytes, so 30 bytes make 15 wide characters.
    std::wstring target(length / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer.data() + offset, length);
    if (!usePrint && target.starts_with(L"\\??\\"))
        target.erase(0, 4);
    text = Utf8Text(target);
    return 0;
}

// Lists `directory` (long form) and calls `onItem(findData)` for every
// entry but "." and ".." until it returns false.
template <typename OnItem>
int ReadEntries(const std::wstring& directory, OnItem onItem) {
    std::wstring pattern = directory;
    if (pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW item{};
    // FindExInfoBasic leaves out short 8.3 names, and FIND_FIRST_EX_LARGE_FETCH asks for larger
    // batches; the first entry arrives in item.
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &item,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const int error = LastSystemError();
        // A drive root without any entry lists nothing at all.
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    int result = 0;
    for (;;) {
        // A callback that returns false stops the listing, and the result stays 0.
        if (!IsDotOrDotDot(item.cFileName) && !onItem(item))
            break;
        if (!FindNextFileW(find, &item)) {
            const int error = LastSystemError();
            // Running out of entries counts as success; any other failure ends the listing with
            // that error.
            result = error == ERROR_NO_MORE_FILES ? 0 : error;
            break;
        }
    }
    FindClose(find);
    return result;
}

void FillFromFind(const WIN32_FIND_DATAW& item, FileInfo& info) {
    // Joins the two 32-bit halves of the size: high 1 and low 16 give 4294967312 bytes.
    const std::uint64_t size =
        (static_cast<std::uint64_t>(item.nFileSizeHigh) << 32) | item.nFileSizeLow;
    // dwReserved0 holds the reparse tag of a reparse point.
    FillInfo(item.dwFileAttributes, item.dwReserved0, size, item.ftLastWriteTime,
             item.ftLastAccessTime, info);
}

// Keeps the open directory `handle` (long path `path`) as `dir`; a link is
// refused.
int KeepDirectoryRecord(CUniqueHandle handle, const std::wstring& path, void*& dir) {
    // The handle is checked before it is stored. On refusal, dir is left unchanged and no record
    // is created.
    FileInfo info;
    if (const int error = QueryHandleInfo(handle.Get(), info); error != 0)
        return error;
    // The link test comes before the directory test, so a link to a directory gets kIsSymlink, not
    // success.
    if (info.type == EntryType::kSymlink)
        return err::kIsSymlink;
    if (info.type != EntryType::kDirectory)
        return err::kNotDirectory;
    dir = new DirectoryRecord{std::move(handle), path};
    return 0;
}

// Only listing and attribute reading are requested on directory records; no write or delete access
// is asked for.
constexpr DWORD kDirectoryAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

// Opens a directory (long form) into `dir`; a link at the end of the path
// is followed when `follow` is set and refused otherwise.
int OpenDirectoryRecord(const std::wstring& path, bool follow, void*& dir) {
    // Backup semantics is needed to open a directory at all. Without follow,
    // FILE_FLAG_OPEN_REPARSE_POINT opens a final link itself, so that KeepDirectoryRecord can
    // refuse it.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    CUniqueHandle handle = OpenPath(path, kDirectoryAccess, flags);
    if (!handle.Valid())
        return LastSystemError();
    return KeepDirectoryRecord(std::move(handle), path, dir);
}

// Opens the directory `name` of `parent` relative to the parent's handle
// into `dir`; a link is refused.
int OpenSubRecord(const CDirectoryHandle& parent, std::string_view name, void*& dir) {
    CUniqueHandle handle;
    // The directory is opened through the parent's handle, while the path stored for later
    // path-based calls such as List is the parent's path joined with name.
    if (const int error = OpenEntry(parent, name, kDirectoryAccess, 0, handle); error != 0)
        return error;
    return KeepDirectoryRecord(std::move(handle), JoinSystemPath(RecordOf(parent)->path, name),
                               dir);
}

// The parent of a long path; the root is its own parent.
std::wstring ParentOf(const std::wstring& path) {
    // With a root of length 3 for C:\, the path C:\a\b has its last separator at 4 and yields
    // C:\a. The path C:\a has it at 2, and 2 + 1 <= 3 returns the root C:\.
    const std::size_t root = SystemRootLength(path);
    const std::size_t separator = path.rfind(L'\\');
    if (separator == std::wstring::npos || separator + 1 <= root)
        return path.substr(0, root > 0 ? root : path.size());
    return path.substr(0, separator);
}

}  // namespace

// ---- Shared pieces of the Windows layer -------------------------------------

std::wstring EntryPath(const CDirectoryHandle& directory, std::string_view name, int& error) {
    // A closed handle sets kBadHandle and a name that IsSingleName rejects sets kInvalidArgument,
    // both with an empty path; error is 0 only on success.
    const DirectoryRecord* record = RecordOf(directory);
    if (record == nullptr) {
        error = err::kBadHandle;
        return {};
    }
    if (!IsSingleName(name)) {
        error = err::kInvalidArgument;
        return {};
    }
    error = 0;
    return JoinSystemPath(record->path, name);
}

int QueryPathInfo(const std::wstring& path, FileInfo& info) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return LastSystemError();
    DWORD tag = 0;
    // The attribute data has no reparse tag, so a reparse point is opened itself to read the tag.
    // If that fails, tag stays 0 and the info is filled without one.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const CUniqueHandle handle = OpenPath(
            path, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
        FILE_ATTRIBUTE_TAG_INFO tagInfo{};
        if (handle.Valid() && GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo,
                                                           &tagInfo, sizeof tagInfo))
            tag = tagInfo.ReparseTag;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    FillInfo(data.dwFileAttributes, tag, size, data.ftLastWriteTime, data.ftLastAccessTime, info);
    return 0;
}

int SetPathTimes(const std::wstring& path, const FILETIME* lastAccess, const FILETIME* lastWrite) {
    // The times are set on a link itself, not on its target.
    const CUniqueHandle handle = OpenPath(
        path, FILE_WRITE_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle.Valid())
        return LastSystemError();
    // A null FILETIME leaves that time unchanged, and the creation time is never passed.
    return SetFileTime(handle.Get(), nullptr, lastAccess, lastWrite) ? 0 : LastSystemError();
}

namespace {

// Opens the entry `path` itself (a link, not what it points to) with
// `access`; 0 or the error code.
int OpenLinkItself(const std::wstring& path, DWORD access, CUniqueHandle& entry) {
    entry = OpenPath(path, access, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    return entry.Valid() ? 0 : LastSystemError();
}

}  // namespace

int SetPathReadOnly(const std::wstring& path, bool readOnly) {
    CUniqueHandle entry;
    const int error = OpenLinkItself(path, kAttributeAccess, entry);
    return error != 0 ? error : SetOpenedReadOnly(entry.Get(), readOnly);
}

int RemovePathFile(const std::wstring& path) {
    CUniqueHandle entry;
    const int error = OpenLinkItself(path, kRemoveAccess, entry);
    // Because the entry is opened as itself, removing a link acts on the link rather than on what
    // it points to.
    return error != 0 ? error : RemoveOpenedFile(entry.Get());
}

int RemovePathDirectory(const std::wstring& path) {
    CUniqueHandle entry;
    const int error = OpenLinkItself(path, kRemoveAccess, entry);
    return error != 0 ? error : RemoveOpenedDirectory(entry.Get());
}

int ListPathStreams(const std::wstring& path, std::vector<StreamInfo>& streams) {
    streams.clear();
    const CUniqueHandle handle = OpenPath(
        path, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle.Valid())
        return LastSystemError();
    // The native stream query, in a buffer that grows while it is too small.
    std::vector<unsigned char> buffer(4096);
    // Example: a stream list that needs 5000 bytes fails at 4096 with a too-small-buffer error and
    // succeeds on the next try at 8192.
    for (;;) {
        if (GetFileInformationByHandleEx(handle.Get(), FileStreamInfo, buffer.data(),
                                         static_cast<DWORD>(buffer.size())))
            break;
        const int error = LastSystemError();
        // No streams at all (a directory without any), or a file system
        // that has none: an empty list, as on a file system without them.
        if (error == ERROR_HANDLE_EOF || error == ERROR_INVALID_PARAMETER ||
            error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
            return 0;
        if (error != ERROR_MORE_DATA && error != ERROR_INSUFFICIENT_BUFFER)
            return error;
        buffer.resize(buffer.size() + 4096);
    }
    streams = NamedStreamsOf(buffer.data(), buffer.size());
    return 0;
}

int ReadPathStream(const std::wstring& path, const std::string& name, std::string& data) {
    data.clear();
    std::wstring suffix;
    // A name that StreamSuffix refuses ends the call before anything is opened.
    if (const int error = StreamSuffix(name, suffix); error != 0)
        return error;
    // Backup semantics lets a stream on a directory be opened as well.
    const CUniqueHandle stream = OpenPath(path + suffix, GENERIC_READ, FILE_FLAG_BACKUP_SEMANTICS);
    if (!stream.Valid())
        return LastSystemError();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(stream.Get(), &size))
        return LastSystemError();
    // The string is sized to the stream's length at the time of the query. Each read asks for at
    // most 1 << 20 bytes, so a 2.5 MiB stream takes reads of 1, 1 and 0.5 MiB.
    data.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 20));
        if (!ReadFile(stream.Get(), data.data() + done, wanted, &got, nullptr))
            return LastSystemError();
        // A zero-byte read means the stream ended early, and the resize below trims data to what
        // was actually read.
        if (got == 0)
            break;
        done += got;
    }
    data.resize(done);
    return 0;
}

int WritePathStream(const std::wstring& path, const std::string& name, std::string_view data) {
    std::wstring suffix;
    if (const int error = StreamSuffix(name, suffix); error != 0)
        return error;
    // CREATE_ALWAYS replaces any existing content, so the stream ends up holding exactly data;
    // empty data leaves an empty stream.
    const CUniqueHandle stream =
        OpenPath(path + suffix, GENERIC_WRITE, FILE_FLAG_BACKUP_SEMANTICS, CREATE_ALWAYS);
    if (!stream.Valid())
        return LastSystemError();
    // Each write asks for at most 1 MiB, and the view moves on by the bytes actually written, so a
    // short write continues where it stopped.
    while (!data.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
        if (!WriteFile(stream.Get(), data.data(), chunk, &written, nullptr))
            return LastSystemError();
        data.remove_prefix(written);
    }
    return 0;
}

int RemovePathStream(const std::wstring& path, const std::string& name) {
    std::wstring suffix;
    if (const int error = StreamSuffix(name, suffix); error != 0)
        return error;
    return DeleteFileW((path + suffix).c_str()) ? 0 : LastSystemError();
}

// ---- CDirectoryHandle -------------------------------------------------------

void CDirectoryHandle::Close() {
    // Deleting null does nothing, so Close may run on a closed handle, and every Open calls it
    // first.
    delete AsRecord(dir_);
    dir_ = nullptr;
}

int CDirectoryHandle::Descriptor() const {
    // There is no POSIX descriptor here: 0 only means the handle is open, and -1 means it is
    // closed.
    return dir_ != nullptr ? 0 : -1;
}

int CDirectoryHandle::Open(const std::string& path) {
    // The old record is dropped first, so a failed Open leaves this handle closed.
    Close();
    if (path.empty())
        return err::kFileNotFound;
    return OpenDirectoryRecord(SystemPath(path), true, dir_);
}

int CDirectoryHandle::OpenSub(std::string_view name, CDirectoryHandle& sub,
                              bool followSymlink) const {
    sub.Close();
    int error = 0;
    // EntryPath checks this handle and the name even when the branch taken opens through the
    // handle and never uses path.
    const std::wstring path = EntryPath(*this, name, error);
    if (error != 0)
        return error;
    // A link to follow is followed by its path; anything else is opened
    // through this directory's handle.
    return followSymlink ? OpenDirectoryRecord(path, true, sub.dir_)
                         : OpenSubRecord(*this, name, sub.dir_);
}

int CDirectoryHandle::OpenOrCreateSub(std::string_view name, CDirectoryHandle& sub) const {
    sub.Close();
    int error = 0;
    const std::wstring path = EntryPath(*this, name, error);
    if (error != 0)
        return error;
    FileInfo info;
    const int queried = QueryPathInfo(path, info);
    // A missing entry is created. ERROR_ALREADY_EXISTS is accepted in case the entry appeared
    // between the query and the creation.
    if (queried == ERROR_FILE_NOT_FOUND || queried == ERROR_PATH_NOT_FOUND) {
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return LastSystemError();
    } else if (queried != 0) {
        return queried;
    } else if (info.type == EntryType::kSymlink) {
        // A link inside the caller's tree is replaced, never followed.
        if (const int removed = RemoveFileAt(*this, name); removed != 0)
            return removed;
        // Here ERROR_ALREADY_EXISTS is not accepted: any entry that appears after the link was
        // removed fails the call.
        if (!CreateDirectoryW(path.c_str(), nullptr))
            return LastSystemError();
    } else if (info.type != EntryType::kDirectory) {
        return err::kNotDirectory;
    }
    // Every successful branch opens through the parent's handle, and a link found there is refused
    // by KeepDirectoryRecord.
    return OpenSubRecord(*this, name, sub.dir_);
}

int CDirectoryHandle::OpenParent(CDirectoryHandle& parent) const {
    parent.Close();
    const DirectoryRecord* record = RecordOf(*this);
    if (record == nullptr)
        return err::kBadHandle;
    // The parent is found by cutting the stored path text, not by asking the file system, and a
    // link on that path is followed. The parent of a root opens the root again.
    return OpenDirectoryRecord(ParentOf(record->path), true, parent.dir_);
}

int CDirectoryHandle::List(const DirEntryCallback& onEntry) const {
    const DirectoryRecord* record = RecordOf(*this);
    if (record == nullptr)
        return err::kBadHandle;
    // One DirEntry is reused for every item, so the callback must copy anything it keeps after it
    // returns.
    DirEntry entry;
    return ReadEntries(record->path, [&](const WIN32_FIND_DATAW& item) {
        entry.name = Utf8Text(item.cFileName);
        // The find data already carries the entry's information, so no separate query runs here
        // and statError is 0 for every entry.
        entry.statError = 0;
        FillFromFind(item, entry.info);
        return onEntry(entry);
    });
}

int CDirectoryHandle::ListNames(const std::function<bool(std::string_view name)>& onName) const {
    const DirectoryRecord* record = RecordOf(*this);
    if (record == nullptr)
        return err::kBadHandle;
    return ReadEntries(record->path, [&](const WIN32_FIND_DATAW& item) {
        return onName(Utf8Text(item.cFileName));
    });
}

int CDirectoryHandle::ListNamesAndTypes(
    const std::function<bool(std::string_view name, EntryType type)>& onEntry) const {
    const DirectoryRecord* record = RecordOf(*this);
    if (record == nullptr)
        return err::kBadHandle;
    FileInfo info;
    return ReadEntries(record->path, [&](const WIN32_FIND_DATAW& item) {
        // The type comes from the find data alone, with the reparse tag taken from dwReserved0, so
        // no entry is opened.
        FillFromFind(item, info);
        return onEntry(Utf8Text(item.cFileName), info.type);
    });
}

int CDirectoryHandle::QueryInfo(std::string_view name, FileInfo& info) const {
    const DirectoryRecord* record = RecordOf(*this);
    if (record == nullptr)
        return err::kBadHandle;
    // An empty name or "." asks about the directory itself, through its open handle rather than
    // its path.
    if (name.empty() || name == ".")
        return QueryHandleInfo(record->handle.Get(), info);
    int error = 0;
    const std::wstring path = EntryPath(*this, name, error);
    return error != 0 ? error : QueryPathInfo(path, info);
}

int CDirectoryHandle::SetReadOnly(std::string_view name, bool readOnly) const {
    CUniqueHandle entry;
    // The entry is opened through this directory's handle rather than through a joined path.
    const int error = OpenEntry(*this, name, kAttributeAccess, 0, entry);
    return error != 0 ? error : SetOpenedReadOnly(entry.Get(), readOnly);
}

int CDirectoryHandle::ReadLink(std::string_view name, std::string& text) const {
    text.clear();
    int error = 0;
    const std::wstring path = EntryPath(*this, name, error);
    return error != 0 ? error : ReadLinkText(path, text);
}

// ---- Path operations --------------------------------------------------------

int QueryFileInfo(const std::string& path, FileInfo& info) {
    // An empty path is refused as not found before SystemPath sees it.
    if (path.empty())
        return err::kFileNotFound;
    return QueryPathInfo(SystemPath(path), info);
}

int ReadSymlink(const std::string& path, std::string& text) {
    text.clear();
    if (path.empty())
        return err::kFileNotFound;
    return ReadLinkText(SystemPath(path), text);
}

int SetLastWriteTime(const std::string& path, FileTime lastWrite) {
    const FILETIME write = ToFiletime(lastWrite);
    return SetPathTimes(SystemPath(path), nullptr, &write);
}

int SetFileTimes(const std::string& path, FileTime lastAccess, FileTime lastWrite) {
    const FILETIME access = ToFiletime(lastAccess);
    const FILETIME write = ToFiletime(lastWrite);
    return SetPathTimes(SystemPath(path), &access, &write);
}

// Example: mode 0644 has the 0200 bit and makes the entry writable, while 0444 lacks it and sets
// read-only; every other bit is ignored.
int SetPermissions(const std::string& path, std::uint32_t mode) {
    // Only the owner's write permission has a Windows counterpart.
    return SetPathReadOnly(SystemPath(path), (mode & 0200) == 0);
}

int SetReadOnly(const std::string& path, bool readOnly) {
    return SetPathReadOnly(SystemPath(path), readOnly);
}

int MakeDirectory(const std::string& path) {
    // Fails if anything already exists at the path, and parent directories are not created.
    return CreateDirectoryW(SystemPath(path).c_str(), nullptr) ? 0 : LastSystemError();
}

int CreatePath(const std::string& path) {
    if (path.empty())
        return err::kFileNotFound;
    const std::wstring full = SystemPath(path);
    FileInfo info;
    // Most calls meet a complete path; one query settles them.
    if (QueryPathInfo(full, info) == 0)
        return info.type == EntryType::kDirectory ||
                       (info.type == EntryType::kSymlink &&
                        (info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                   ? 0
                   : err::kNotDirectory;
    // Walks each separator after the root and creates every prefix in turn. Example: with root
    // C:\, the path C:\a\b creates C:\a and then C:\a\b.
    std::size_t pos = SystemRootLength(full);
    while (pos < full.size()) {
        std::size_t end = full.find(L'\\', pos);
        if (end == std::wstring::npos)
            end = full.size();
        // end equals pos at a doubled or trailing separator, which is skipped.
        if (end > pos) {
            const std::wstring level = full.substr(0, end);
            if (!CreateDirectoryW(level.c_str(), nullptr)) {
                const int error = LastSystemError();
                if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
                    return error;
                // A level that exists (a drive root or a share also says
                // "access denied") must be a directory.
                const DWORD attributes = GetFileAttributesW(level.c_str());
                // A level whose attributes cannot be read returns the original creation error.
                if (attributes == INVALID_FILE_ATTRIBUTES)
                    return error;
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                    return err::kNotDirectory;
            }
        }
        // After the last level, end is full.size(), so pos goes past the end and the loop stops.
        pos = end + 1;
    }
    return 0;
}

int RemoveEmptyDirectory(const std::string& path) {
    return RemovePathDirectory(SystemPath(path));
}

int RemoveFile(const std::string& path) {
    return RemovePathFile(SystemPath(path));
}

int RenamePath(const std::string& from, const std::string& to) {
    // MOVEFILE_REPLACE_EXISTING lets the rename overwrite an existing file at the target.
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : LastSystemError();
}

// Checks that the directory accepts new files by creating name and then deleting it.
int WriteProbe(const std::string& directory, const std::string& name) {
    if (!IsSingleName(name))
        return err::kInvalidArgument;
    const std::wstring path = JoinSystemPath(SystemPath(directory), name);
    // CREATE_NEW fails if name already exists, so an existing entry is never opened or deleted.
    CUniqueHandle probe = OpenPath(path, GENERIC_WRITE, FILE_FLAG_OPEN_REPARSE_POINT, CREATE_NEW);
    if (!probe.Valid())
        return LastSystemError();
    // The probe is closed before it is deleted, so the delete does not depend on the share mode it
    // was opened with.
    probe.Reset();
    return DeleteFileW(path.c_str()) ? 0 : LastSystemError();
}

// ---- Alternate data streams -------------------------------------------------

int ListStreams(const std::string& path, std::vector<StreamInfo>& streams) {
    return ListPathStreams(SystemPath(path), streams);
}

int ReadStream(const std::string& path, const std::string& name, std::string& data) {
    return ReadPathStream(SystemPath(path), name, data);
}

int WriteStream(const std::string& path, const std::string& name, std::string_view data) {
    return WritePathStream(SystemPath(path), name, data);
}

int RemoveStream(const std::string& path, const std::string& name) {
    return RemovePathStream(SystemPath(path), name);
}

}  // namespace vm
