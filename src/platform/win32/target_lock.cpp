#include "platform/target_lock.h"

#include <string>

#include "platform/error_codes.h"
#include "platform/win32/system_path.h"

namespace vm {

namespace {

// The name of the lock of a directory, from its identity (volume serial
// number and file index), so that every spelling of its path meets the
// same lock.
int LockName(const std::string& directory, const wchar_t* scope, std::wstring& name,
             DirectoryId& identity) {
    const CUniqueHandle handle =
        OpenPath(SystemPath(directory), FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle.Valid())
        return LastSystemError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info))
        return LastSystemError();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return err::kNotDirectory;
    name = std::wstring(scope) + L"Vaultmoor-target-" + std::to_wstring(info.dwVolumeSerialNumber) +
           L"-" + std::to_wstring(info.nFileIndexHigh) + L"-" + std::to_wstring(info.nFileIndexLow);
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
}

}  // namespace

CTargetLock::~CTargetLock() {
    Release();
}

// Windows cannot lock a directory itself, and opening it exclusively would
// keep this run's own listings out. The lock is a named mutex of the
// directory's identity instead: whoever creates it holds it, and the system
// deletes it with the last handle, when the process ends in any way. The
// handle is kept in the descriptor's place; kernel handles fit 32 bits.
int CTargetLock::TryLock(const std::string& directory) {
    Release();
    for (const wchar_t* scope : {L"Global\\", L"Local\\"}) {
        std::wstring name;
        DirectoryId identity;
        if (const int error = LockName(directory, scope, name, identity); error != 0)
            return error;
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) {
            // Creating global objects needs a right not every user has.
            if (GetLastError() == ERROR_ACCESS_DENIED && scope[0] == L'G')
                continue;
            return LastSystemError();
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            return err::kLockBusy;
        }
        fd_ = static_cast<int>(reinterpret_cast<intptr_t>(mutex));
        identity_ = identity;
        return 0;
    }
    return err::kAccessDenied;
}

void CTargetLock::Release() {
    if (fd_ >= 0) {
        CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd_)));
        fd_ = -1;
        identity_ = {};
    }
}

}  // namespace vm
