#pragma once

#include <cerrno>
#include <string>

namespace vm {

// System error codes as the rest of the program uses them. On POSIX they are
// errno values.
namespace err {
inline constexpr int kSuccess = 0;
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
}  // namespace err

bool IsAccessDenied(int code);
bool IsNotFound(int code);

// The C library's message for a system error code.
std::string SystemErrorText(int code);

}  // namespace vm
