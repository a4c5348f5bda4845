#pragma once

#include <string>

#include "platform/directory_stack.h"

namespace vm {

// Keeps two runs from working on one target directory at the same time. The
// lock is taken on the directory itself, so nothing is added to the target;
// it belongs to an open descriptor, which the system releases when the
// process ends in any way: a run that was killed never blocks later runs.
// Not copyable; released when the object goes.
class CTargetLock {
public:
    CTargetLock() = default;
    ~CTargetLock();
    CTargetLock(const CTargetLock&) = delete;
    CTargetLock& operator=(const CTargetLock&) = delete;

    // Takes the lock of `directory` without waiting. Returns 0,
    // err::kLockBusy when another run holds it, or the system error code of
    // opening or locking the directory (a file system without such locks).
    int TryLock(const std::string& directory);
    void Release();
    bool Held() const { return fd_ >= 0; }
    // The directory the lock was taken on, which is the one `directory`
    // led to at that moment; none while no lock is held.
    const DirectoryId& Identity() const { return identity_; }

private:
    int fd_ = -1;
    DirectoryId identity_;
};

}  // namespace vm
