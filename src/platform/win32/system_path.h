#pragma once

// Paths as the wide-character file-system calls take them, with the long
// forms "\\?\C:\..." and "\\?\UNC\server\share\..." that lift the limit of
// MAX_PATH characters, and the small pieces every file-system call needs.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace vm {

// The absolute long form of `path` (UTF-8, '\' or '/' as separators, drive,
// share, relative or already long). Separators at the end are dropped, but
// not the one of a root ("\\?\C:\").
std::wstring SystemPath(std::string_view path);
// The long form of `directory` joined with the single name `name`.
std::wstring JoinSystemPath(const std::wstring& directory, std::string_view name);
// The length of the root of a long form ("\\?\C:\" or
// "\\?\UNC\server\share\"), 0 when there is none.
std::size_t SystemRootLength(std::wstring_view path);

// GetLastError as the program's system error code.
int LastSystemError();

// Seconds since 1970 and the 100-nanosecond ticks since 1601 of FILETIME.
FileTime FromFiletime(const FILETIME& time);
FILETIME ToFiletime(FileTime time);

// Whether the reparse point of `tag` is a link (symbolic link, junction or
// mount point) rather than a file the system only stores differently.
bool IsLinkTag(DWORD tag);

// The FileInfo of an entry from the system's attributes, size and times.
void FillInfo(DWORD attributes, DWORD reparseTag, std::uint64_t size, const FILETIME& lastWrite,
              const FILETIME& lastAccess, FileInfo& info);

// Whether `name` is one name of a directory: not empty, no separator, no
// "." or "..".
bool IsSingleName(std::string_view name);

// A handle that is closed when the object goes. Move-only.
class CUniqueHandle {
public:
    CUniqueHandle() = default;
    explicit CUniqueHandle(HANDLE handle) : handle_(handle) {}
    ~CUniqueHandle() { Reset(); }
    CUniqueHandle(CUniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (Valid())
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens a file or directory for the given access with every kind of
// sharing; `flags` adds FILE_FLAG_* (directories need
// FILE_FLAG_BACKUP_SEMANTICS, a link itself FILE_FLAG_OPEN_REPARSE_POINT).
CUniqueHandle OpenPath(const std::wstring& path, DWORD access, DWORD flags,
                       DWORD disposition = OPEN_EXISTING);

// The FileInfo of an open file or directory.
int QueryHandleInfo(HANDLE handle, FileInfo& info);

}  // namespace vm
