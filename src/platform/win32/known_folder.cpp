#include "platform/win32/known_folder.h"

#include "platform/win32/wide_text.h"

namespace vm {

std::string KnownFolderPath(REFKNOWNFOLDERID id, bool create) {
    wchar_t* path = nullptr;
    const HRESULT result =
        ::SHGetKnownFolderPath(id, create ? DWORD{KF_FLAG_CREATE} : DWORD{0}, nullptr, &path);
    std::string text = SUCCEEDED(result) && path != nullptr ? Utf8Text(path) : std::string();
    // Freed in any case, as the shell asks.
    ::CoTaskMemFree(path);
    return text;
}

}  // namespace vm
