#include "platform/shared_library.h"

#include <windows.h>

#include <utility>

#include "platform/error_codes.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

std::string LastLoaderError(const std::string& subject) {
    const DWORD code = ::GetLastError();
    std::string text = SystemErrorText(static_cast<int>(code));
    if (text.empty())
        text = "error " + std::to_string(code);
    return subject + ": " + text;
}

HMODULE Load(const std::wstring& name) {
    // The program's directory and the system's, never the current
    // directory, where anybody could place a library of that name; a full
    // path also finds what the library itself needs beside it.
    const bool fullPath = name.find_first_of(L"\\/") != std::wstring::npos;
    const DWORD flags =
        LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | (fullPath ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR : 0);
    HMODULE module = ::LoadLibraryExW(name.c_str(), nullptr, flags);
    // A system without these search flags (Windows 7 before KB2533623)
    // refuses them.
    if (module == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER)
        module =
            ::LoadLibraryExW(name.c_str(), nullptr, fullPath ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    return module;
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) {
    // No message box of the loader for a library that fails to load.
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = Load(WideText(name));
    if (handle_ == nullptr)
        error_ = LastLoaderError(name);
    ::SetErrorMode(oldMode);
}

void* SharedLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) {
        error_ = std::string(name) + ": no library loaded";
        return nullptr;
    }
    FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
    if (address == nullptr) {
        error_ = LastLoaderError(name);
        return nullptr;
    }
    return reinterpret_cast<void*>(address);
}

void SharedLibrary::Close() {
    if (handle_ != nullptr)
        ::FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

}  // namespace vm
