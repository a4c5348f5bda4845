#include "platform/home_directory.h"

#include <windows.h>
// These need windows.h before them.
#include <shlobj.h>

#include "platform/win32/known_folder.h"
#include "platform/win32/wide_text.h"

namespace vm {

std::string HomeDirectory() {
    // %USERPROFILE% when it names a full path (drive or share), as the
    // POSIX side honours $HOME; else the profile folder the shell knows.
    const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (length > 1) {
        std::wstring value(length, L'\0');
        const DWORD got = ::GetEnvironmentVariableW(L"USERPROFILE", value.data(), length);
        value.resize(got);
        const bool full = (value.size() >= 3 && value[1] == L':' && value[2] == L'\\') ||
                          value.starts_with(L"\\\\");
        if (got > 0 && got < length && full)
            return Utf8Text(value);
    }
    return KnownFolderPath(FOLDERID_Profile);
}

}  // namespace vm
