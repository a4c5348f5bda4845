/*
 * Wraps dlopen and dlsym. The constructor binds every symbol at once and keeps them local, Symbol
 * looks names up, and each failure leaves the loader's text, or a fallback, in error_.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace vm {

namespace {

std::string LastLoaderError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) {
    // Clears any pending loader error so that LastLoaderError reads only this call's.
    dlerror();
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        error_ = LastLoaderError((name + ": cannot open shared object file").c_str());
}

void* SharedLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) {
        error_ = std::string(name) + ": no library loaded";
        return nullptr;
    }
    // Cleared first, so that an older failure is not reported for this one.
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr)
        error_ = LastLoaderError((std::string(name) + ": undefined symbol").c_str());
    return address;
}

void SharedLibrary::Close() {
    if (handle_ != nullptr)
        dlclose(std::exchange(handle_, nullptr));
}

}  // namespace vm
