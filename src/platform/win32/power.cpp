#include "platform/power.h"

#include <windows.h>

#include <vector>

#include "platform/shared_library.h"

namespace vm {

namespace {

// A token of this process, closed with the object.
class ProcessToken {
public:
    explicit ProcessToken(DWORD access) {
        if (!::OpenProcessToken(::GetCurrentProcess(), access, &handle_))
            handle_ = nullptr;
    }
    ~ProcessToken() {
        if (handle_ != nullptr)
            ::CloseHandle(handle_);
    }
    ProcessToken(const ProcessToken&) = delete;
    ProcessToken& operator=(const ProcessToken&) = delete;

    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

bool ShutdownPrivilegeId(LUID& id) {
    return ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &id) != 0;
}

// Whether the token holds the shut-down privilege at all, enabled or not:
// an account without it may not change the power state.
bool HasShutdownPrivilege() {
    const ProcessToken token(TOKEN_QUERY);
    LUID id{};
    if (token.Get() == nullptr || !ShutdownPrivilegeId(id))
        return false;
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenPrivileges, nullptr, 0, &size);
    if (size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.Get(), TokenPrivileges, buffer.data(), size, &size))
        return false;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID& held = privileges->Privileges[i].Luid;
        if (held.LowPart == id.LowPart && held.HighPart == id.HighPart)
            return true;
    }
    return false;
}

// Enables the shut-down privilege in the token; false when that failed or
// the privilege could not be assigned (the call succeeds all the same and
// says so only through the last error).
bool EnableShutdownPrivilege() {
    const ProcessToken token(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    TOKEN_PRIVILEGES privileges{};
    if (token.Get() == nullptr || !ShutdownPrivilegeId(privileges.Privileges[0].Luid))
        return false;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    ::SetLastError(ERROR_SUCCESS);
    if (!::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr))
        return false;
    return ::GetLastError() == ERROR_SUCCESS;
}

// The power functions of powrprof.dll, loaded only when the power state is
// asked about: most runs never do.
class PowerProfile {
public:
    PowerProfile() : library_("powrprof.dll") {
        library_.Resolve("SetSuspendState", setSuspendState_);
        library_.Resolve("IsPwrSuspendAllowed", isSuspendAllowed_);
        library_.Resolve("IsPwrHibernateAllowed", isHibernateAllowed_);
    }

    bool SuspendAllowed() { return isSuspendAllowed_ != nullptr && isSuspendAllowed_(); }
    bool HibernateAllowed() { return isHibernateAllowed_ != nullptr && isHibernateAllowed_(); }
    // Suspends (or hibernates) with the force flag off and wake events on;
    // returns when the computer is awake again.
    bool SetSuspendState(bool hibernate) {
        return setSuspendState_ != nullptr && setSuspendState_(hibernate, FALSE, FALSE);
    }

private:
    using SetSuspendStateFunction = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
    using AllowedFunction = BOOLEAN(WINAPI*)();

    SharedLibrary library_;
    SetSuspendStateFunction setSuspendState_ = nullptr;
    AllowedFunction isSuspendAllowed_ = nullptr;
    AllowedFunction isHibernateAllowed_ = nullptr;
};

class Win32PowerManager final : public PowerManager {
public:
    bool CanSuspend() override { return HasShutdownPrivilege() && profile_.SuspendAllowed(); }
    bool CanHibernate() override { return HasShutdownPrivilege() && profile_.HibernateAllowed(); }
    bool CanPowerOff() override { return HasShutdownPrivilege(); }

    bool Suspend() override { return EnableShutdownPrivilege() && profile_.SetSuspendState(false); }
    bool Hibernate() override {
        return EnableShutdownPrivilege() && profile_.SetSuspendState(true);
    }
    // A shut-down request returns at once; the system closes the program
    // as part of shutting down.
    bool PowerOff() override {
        return EnableShutdownPrivilege() && ::ExitWindowsEx(EWX_SHUTDOWN, 0) != 0;
    }

private:
    PowerProfile profile_;
};

}  // namespace

std::unique_ptr<PowerManager> CreateSystemPowerManager() {
    return std::make_unique<Win32PowerManager>();
}

}  // namespace vm
