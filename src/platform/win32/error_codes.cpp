/*
 * Pins the portable err:: codes to their Windows values at compile time, so Win32 and Winsock
 * errors can be returned unchanged as err:: codes. It also classifies codes as access or not-found
 * errors and turns a code into system message text.
 */
#include "platform/error_codes.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vm {

// Each assert breaks the build if a constant drifts from its Windows code; platform code relies on
// this when it returns LastSystemError() directly.
static_assert(err::kCancelled == ERROR_CANCELLED);
static_assert(err::kAccessDenied == ERROR_ACCESS_DENIED);
static_assert(err::kNotPermitted == ERROR_PRIVILEGE_NOT_HELD);
static_assert(err::kFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(err::kPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(err::kDiskFull == ERROR_DISK_FULL);
static_assert(err::kFileExists == ERROR_ALREADY_EXISTS);
static_assert(err::kInvalidName == ERROR_INVALID_NAME);
static_assert(err::kNameTooLong == ERROR_FILENAME_EXCED_RANGE);
static_assert(err::kLockBusy == ERROR_LOCK_VIOLATION);
// kIsDirectory is ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's winerror.h lacks.
static_assert(err::kNotRegularFile == ERROR_BAD_DEVICE);
static_assert(err::kFileTooLarge == ERROR_FILE_TOO_LARGE);
static_assert(err::kDirectoryReplaced == ERROR_FILE_INVALID);
static_assert(err::kConnectionRefused == WSAECONNREFUSED);
static_assert(err::kConnectionReset == WSAECONNRESET);
static_assert(err::kHostUnreachable == WSAEHOSTUNREACH);
static_assert(err::kTimedOut == WSAETIMEDOUT);

// Both a plain denial and a missing privilege count as denied.
bool IsAccessDenied(int code) {
    return code == err::kAccessDenied || code == err::kNotPermitted;
}
bool IsNotFound(int code) {
    return code == err::kFileNotFound || code == err::kPathNotFound;
}

std::string SystemErrorText(int code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, hence the pointer's
    // address cast to wchar_t*. The buffer is released with LocalFree after conversion, and
    // language 0 lets the system choose.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // An unknown code gives an empty string.
    if (length == 0 || buffer == nullptr)
        return {};
    std::wstring_view text(buffer, length);
    // System messages end in CR LF and sometimes a space; these are trimmed before conversion to
    // UTF-8.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.remove_suffix(1);
    std::string result = Utf8Text(text);
    ::LocalFree(buffer);
    return result;
}

}  // namespace vm
