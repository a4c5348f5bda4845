#pragma once

#include <windows.h>
// These need windows.h before them.
#include <objbase.h>

namespace vm {

// COM for the calling thread while the object lives (single-threaded
// apartment, as the shell wants it). A thread that has COM already keeps it
// as it is.
class ComScope {
public:
    ComScope() {
        const HRESULT result =
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // S_FALSE: initialised before, but counted all the same.
        initialised_ = SUCCEEDED(result);
        // RPC_E_CHANGED_MODE: a multi-threaded apartment, which works too.
        usable_ = initialised_ || result == RPC_E_CHANGED_MODE;
    }
    ~ComScope() {
        if (initialised_)
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool IsUsable() const { return usable_; }

private:
    bool initialised_ = false;
    bool usable_ = false;
};

}  // namespace vm
