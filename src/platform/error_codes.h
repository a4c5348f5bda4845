#pragma once

#include <cerrno>
#include <string>

namespace vm {

// System error codes as the rest of the program uses them: errno values on
// POSIX, Win32 error codes (GetLastError) on Windows.
namespace err {
inline constexpr int kSuccess = 0;
#ifdef _WIN32
// The values of winerror.h, which this header does not pull in everywhere;
// win32/error_codes.cpp checks them against it.
inline constexpr int kCancelled = 1223;       // ERROR_CANCELLED
inline constexpr int kAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr int kNotPermitted = 1314;    // ERROR_PRIVILEGE_NOT_HELD
inline constexpr int kFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr int kPathNotFound = 3;       // ERROR_PATH_NOT_FOUND
inline constexpr int kDiskFull = 112;         // ERROR_DISK_FULL
inline constexpr int kFileExists = 183;       // ERROR_ALREADY_EXISTS
inline constexpr int kInvalidName = 123;      // ERROR_INVALID_NAME
inline constexpr int kNameTooLong = 206;      // ERROR_FILENAME_EXCED_RANGE
inline constexpr int kLockBusy = 33;          // ERROR_LOCK_VIOLATION
inline constexpr int kIsDirectory = 336;      // ERROR_DIRECTORY_NOT_SUPPORTED
inline constexpr int kNotRegularFile = 1200;  // ERROR_BAD_DEVICE
inline constexpr int kFileTooLarge = 223;     // ERROR_FILE_TOO_LARGE
// A link (reparse point) where no link may be followed.
inline constexpr int kIsSymlink = 1921;      // ERROR_CANT_RESOLVE_FILENAME
inline constexpr int kNotDirectory = 267;    // ERROR_DIRECTORY
inline constexpr int kBadHandle = 6;         // ERROR_INVALID_HANDLE
inline constexpr int kIoError = 1117;        // ERROR_IO_DEVICE
inline constexpr int kInvalidArgument = 87;  // ERROR_INVALID_PARAMETER
// A directory is no longer the one it was when it was checked.
inline constexpr int kDirectoryReplaced = 1006;  // ERROR_FILE_INVALID
// The socket errors, as Winsock reports them.
inline constexpr int kConnectionRefused = 10061;  // WSAECONNREFUSED
inline constexpr int kConnectionReset = 10054;    // WSAECONNRESET
inline constexpr int kHostUnreachable = 10065;    // WSAEHOSTUNREACH
inline constexpr int kTimedOut = 10060;           // WSAETIMEDOUT
#else
inline constexpr int kCancelled = ECANCELED;  // a file that was never processed
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kNotPermitted = EPERM;
inline constexpr int kFileNotFound = ENOENT;
inline constexpr int kPathNotFound = ENOTDIR;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kFileExists = EEXIST;
inline constexpr int kInvalidName = EINVAL;
inline constexpr int kNameTooLong = ENAMETOOLONG;
inline constexpr int kLockBusy = EWOULDBLOCK;  // another process holds the lock
inline constexpr int kIsDirectory = EISDIR;
// A device, FIFO or socket where a regular file is needed.
inline constexpr int kNotRegularFile = ENODEV;
inline constexpr int kFileTooLarge = EFBIG;
// A link where no link may be followed.
inline constexpr int kIsSymlink = ELOOP;
inline constexpr int kNotDirectory = ENOTDIR;
inline constexpr int kBadHandle = EBADF;
inline constexpr int kIoError = EIO;
inline constexpr int kInvalidArgument = EINVAL;
// A directory is no longer the one it was when it was checked.
inline constexpr int kDirectoryReplaced = ESTALE;
inline constexpr int kConnectionRefused = ECONNREFUSED;
inline constexpr int kConnectionReset = ECONNRESET;
inline constexpr int kHostUnreachable = EHOSTUNREACH;
inline constexpr int kTimedOut = ETIMEDOUT;
#endif
}  // namespace err

bool IsAccessDenied(int code);
bool IsNotFound(int code);

// The system's message for a system error code: the C library's text on
// POSIX; on Windows the system's text in the user's language without the
// line break that ends it, empty when the system has none.
std::string SystemErrorText(int code);

}  // namespace vm
