#include "platform/target_lock.h"

#include <io.h>

#include "platform/error_codes.h"
#include "platform/win32/system_path.h"

namespace vm {

CTargetLock::~CTargetLock() {
    Release();
}

int CTargetLock::TryLock(const std::string& directory) {
    Release();
    // The directory itself is opened for deletion without sharing that
    // right: a second run's open of the same kind fails at once, while
    // listing, reading and changing the directory (which never ask for the
    // right to delete it) go on as before, also in this run. The system
    // closes the handle when the process ends in any way.
    const std::wstring path = SystemPath(directory);
    HANDLE handle = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = LastError();
        if (error == ERROR_SHARING_VIOLATION)
            return err::kLockBusy;
        if (error != ERROR_ACCESS_DENIED)
            return error;
        // A drive root cannot be opened for deletion: it is held open
        // without keeping another run out.
        handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return LastError();
    }
    // The handle is kept as a C run-time descriptor, which the class holds.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0) {
        CloseHandle(handle);
        return err::kBadHandle;
    }
    fd_ = fd;
    return 0;
}

void CTargetLock::Release() {
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
}

}  // namespace vm
