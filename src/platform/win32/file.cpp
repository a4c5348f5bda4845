/*
 * Implements CFile on Windows. Each open starts with Restart(), opens a Win32 handle by path or
 * relative to a directory handle, and wraps it into a C run-time descriptor kept in fd_. Read and
 * Write loop in chunks of at most 1 GiB. OpenReplace resolves links, then creates a uniquely named
 * temporary beside the target and records both paths. ReplaceTarget must come after the writes: it
 * flushes, closes, carries hidden and system attributes over, then moves the temporary onto the
 * target. The free functions read the start of a regular file.
 */
#include "platform/file.h"

#include <io.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/error_codes.h"
#include "platform/win32/entry_handle.h"
#include "platform/win32/open_directory_record.h"
#include "platform/win32/unique_name.h"

namespace vm {

namespace {

// The descriptor still owns the handle, so the result must not be closed.
HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Wraps a handle into a C run-time descriptor, the form the class keeps;
// the handle is closed on failure.
int AdoptHandle(HANDLE handle) {
    // On success the descriptor owns the handle, and CloseFile's _close releases it.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
}

// The path a link at the end of `path` leads to; `path` itself otherwise.
std::wstring ResolveLinks(const std::wstring& path) {
    FileInfo info;
    // A failed query or a non-link leaves the path unchanged.
    if (QueryPathInfo(path, info) != 0 || info.type != EntryType::kSymlink)
        return path;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, so the handle refers to its
    // final target; backup semantics also allows directories.
    const CUniqueHandle target = OpenPath(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (!target.Valid())
        return path;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(target.Get(), buffer.data(),
                                                       static_cast<DWORD>(buffer.size()), 0);
        if (length == 0)
            return path;
        // A fitting result is the length without the terminator; a too-small buffer gets the
        // needed size including it. For example, a 300-unit path returns 301 against 260 slots, so
        // the buffer grows to 302 and the call repeats.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

std::wstring DirectoryOf(const std::wstring& path) {
    // The trailing backslash is kept, so directory plus name rebuilds the path: "C:\d\f.txt" gives
    // "C:\d\" and "f.txt", and a bare name gives "" and itself.
    const std::size_t separator = path.rfind(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t separator = path.rfind(L'\\');
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Up to `size` bytes from the start of `file` when it is a regular file.
std::string ReadRegularStart(CUniqueHandle file, size_t size) {
    if (!file.Valid())
        return {};
    FileInfo info;
    // Directories, links and other kinds give an empty result.
    if (QueryHandleInfo(file.Get(), info) != 0 || info.type != EntryType::kFile)
        return {};
    std::string start(size, '\0');
    DWORD got = 0;
    // A single ReadFile call may return fewer bytes than asked; a failed read counts as zero
    // bytes.
    if (!ReadFile(file.Get(), start.data(), static_cast<DWORD>(size), &got, nullptr))
        got = 0;
    start.resize(got);
    return start;
}

}  // namespace

// `flags` holds the creation disposition in its low bits and, above them,
// whether to write.
bool CFile::Open(const std::string& path, int flags) {
    Restart();
    // Windows dispositions fit in the low byte. For example, CREATE_NEW | 0x100 gives disposition
    // CREATE_NEW with write set.
    const DWORD disposition = static_cast<DWORD>(flags & 0xFF);
    const bool write = (flags & 0x100) != 0;
    const std::wstring systemPath = SystemPath(path);
    const DWORD access = write ? GENERIC_WRITE : GENERIC_READ;
    // A writer lets others only read; a reader lets others read, write and delete.
    const DWORD share =
        write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // A new file must not appear through a link of its name either.
    const DWORD extra = disposition == CREATE_NEW ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    const HANDLE handle = CreateFileW(systemPath.c_str(), access, share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | extra, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        int error = LastSystemError();
        // CREATE_NEW reports a taken name as ERROR_FILE_EXISTS.
        if (error == ERROR_FILE_EXISTS)
            error = err::kFileExists;
        // Windows refuses a directory as "access denied".
        if (error == ERROR_ACCESS_DENIED) {
            // This path lookup only chooses the error code; the open has already failed.
            const DWORD attributes = GetFileAttributesW(systemPath.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                error = err::kIsDirectory;
        }
        return Fail(error);
    }
    // AdoptHandle has already closed the handle when it fails.
    const int fd = AdoptHandle(handle);
    if (fd < 0)
        return Fail(err::kBadHandle);
    fd_ = fd;
    return true;
}

bool CFile::OpenRead(const std::string& path) {
    return Open(path, OPEN_EXISTING);
}

bool CFile::OpenReadRegular(const std::string& path, std::int64_t maxSize) {
    if (!Open(path, OPEN_EXISTING))
        return false;
    const HANDLE handle = HandleOf(fd_);
    int error = 0;
    LARGE_INTEGER size{};
    // Pipes and character devices fail GetFileType; the file opened above is given up through
    // Abort before the error is reported.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        error = err::kNotRegularFile;
    else if (!GetFileSizeEx(handle, &size))
        error = LastSystemError();
    else if (size.QuadPart > maxSize)
        error = err::kFileTooLarge;
    if (error != 0) {
        Abort();
        return Fail(error);
    }
    return true;
}

bool CFile::OpenWrite(const std::string& path) {
    // 0x100 is the write bit read by Open.
    return Open(path, CREATE_ALWAYS | 0x100);
}

bool CFile::OpenCreateNew(const std::string& path) {
    return Open(path, CREATE_NEW | 0x100);
}

bool CFile::OpenCreateNewAt(const CDirectoryHandle& directory, std::string_view name) {
    Restart();
    CUniqueHandle entry;
    // FILE_CREATE fails if anything holds the name; FILE_NON_DIRECTORY_FILE refuses a directory.
    if (const int error =
            OpenEntry(directory, name, GENERIC_WRITE, FILE_NON_DIRECTORY_FILE, entry, FILE_CREATE);
        error != 0) {
        return Fail(error);
    }
    // Release hands ownership to AdoptHandle, which closes the handle if wrapping fails.
    const int fd = AdoptHandle(entry.Release());
    if (fd < 0)
        return Fail(err::kBadHandle);
    fd_ = fd;
    return true;
}

bool CFile::OpenReplace(const std::string& path) {
    Restart();

    // Resolving the link makes the final move replace the file the link leads to rather than the
    // link.
    const std::wstring target = ResolveLinks(SystemPath(path));
    FileInfo info;
    if (const int error = QueryPathInfo(target, info); error != 0) {
        // A missing target is allowed; the final move creates it.
        if (error != ERROR_FILE_NOT_FOUND)
            return Fail(error);
    } else if (info.type == EntryType::kDirectory) {
        return Fail(err::kIsDirectory);
    } else if ((info.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // A file its owner made read-only stays as protected as with a
        // plain write.
        return Fail(err::kAccessDenied);
    }

    // Example: "C:\d\f.txt" gives the prefix "C:\d\.f.txt." in the same directory, so the later
    // move stays within one volume.
    const std::wstring prefix = DirectoryOf(target) + L"." + NameOf(target) + L".";
    // Only a taken name is retried; after 100 collisions the open fails with kFileExists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temp = prefix + UniqueSuffix();
        const HANDLE handle = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return Fail(LastSystemError());
        }
        const int fd = AdoptHandle(handle);
        if (fd < 0)
            return Fail(err::kBadHandle);
        fd_ = fd;
        // Both paths are kept for ReplaceTarget and RemoveTemporary.
        tempPath_ = Utf8FromSystemPath(temp);
        targetPath_ = Utf8FromSystemPath(target);
        return true;
    }
    return Fail(err::kFileExists);
}

std::ptrdiff_t CFile::Read(char* buffer, size_t size) {
    if (fd_ < 0) {
        lastError_ = err::kBadHandle;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        // DWORD counts cap each call; 1 << 30 is 1 GiB, so a 3 GiB request takes at least three
        // reads.
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size - done, 1U << 30));
        if (!ReadFile(HandleOf(fd_), buffer + done, wanted, &got, nullptr)) {
            const int error = LastSystemError();
            // A broken pipe or end-of-file ends the loop like a zero-byte read, returning the
            // bytes gathered so far.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                break;
            lastError_ = error;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool CFile::Write(std::string_view bytes) {
    if (fd_ < 0)
        return Fail(err::kBadHandle);
    while (!bytes.empty()) {
        DWORD written = 0;
        // remove_prefix by the bytes actually written lets a partial write continue with the rest.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1U << 30));
        if (!WriteFile(HandleOf(fd_), bytes.data(), chunk, &written, nullptr)) {
            writeFailed_ = true;
            return Fail(LastSystemError());
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool CFile::Seek(std::int64_t position) {
    if (fd_ < 0)
        return Fail(err::kBadHandle);
    LARGE_INTEGER to{};
    to.QuadPart = position;
    // A negative position is refused before the system call, as an invalid argument.
    if (position < 0 || !SetFilePointerEx(HandleOf(fd_), to, nullptr, FILE_BEGIN))
        return Fail(position < 0 ? err::kInvalidArgument : LastSystemError());
    return true;
}

std::int64_t CFile::Position() const {
    if (fd_ < 0)
        return -1;
    LARGE_INTEGER zero{};
    LARGE_INTEGER now{};
    // Moving by zero from the current point reports the position without changing it.
    return SetFilePointerEx(HandleOf(fd_), zero, &now, FILE_CURRENT) ? now.QuadPart : -1;
}

std::int64_t CFile::Length() const {
    LARGE_INTEGER size{};
    if (fd_ < 0 || !GetFileSizeEx(HandleOf(fd_), &size))
        return -1;
    return size.QuadPart;
}

int CFile::ReplaceTarget() {
    // The data is flushed before the rename so the target never names unflushed content. Each step
    // runs only after success, and the first error is returned.
    int rc = FlushFileBuffers(HandleOf(fd_)) ? 0 : LastSystemError();
    if (rc == 0)
        rc = CloseFile();
    if (rc == 0) {
        const std::wstring temp = SystemPath(tempPath_);
        const std::wstring target = SystemPath(targetPath_);
        // The replaced file's hidden and system attributes go over to its
        // successor.
        const DWORD old = GetFileAttributesW(target.c_str());
        // Archive is carried over only alongside hidden or system; a failure to set attributes is
        // ignored.
        if (old != INVALID_FILE_ATTRIBUTES &&
            (old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            SetFileAttributesW(temp.c_str(), old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_ARCHIVE));
        // MOVEFILE_WRITE_THROUGH returns only after the move itself has reached the disk.
        if (!MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            rc = LastSystemError();
    }
    return rc;
}

int CFile::CloseFile() {
    // fd_ becomes -1 before the outcome is known, so the descriptor is never closed twice.
    return _close(std::exchange(fd_, -1)) == 0 ? 0 : err::kIoError;
}

void CFile::RemoveTemporary() const {
    // The result is ignored.
    DeleteFileW(SystemPath(tempPath_).c_str());
}

std::string ReadFileStart(const std::string& path, size_t size) {
    // A link at the path is opened as itself rather than followed, so its target is not read
    // through it.
    return ReadRegularStart(OpenPath(SystemPath(path), GENERIC_READ, FILE_FLAG_OPEN_REPARSE_POINT),
                            size);
}

std::string ReadFileStartAt(const CDirectoryHandle& directory, std::string_view name, size_t size) {
    CUniqueHandle file;
    // Any open failure yields an empty result.
    if (OpenEntry(directory, name, GENERIC_READ, FILE_NON_DIRECTORY_FILE, file) != 0)
        return {};
    return ReadRegularStart(std::move(file), size);
}

}  // namespace vm
