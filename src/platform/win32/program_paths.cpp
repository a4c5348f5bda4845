#include "platform/program_paths.h"

#include <windows.h>

#include "platform/win32/known_folder.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string ProgramPath() {
    // The path may be longer than MAX_PATH; the buffer grows until it fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return Utf8Text(buffer);
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string UserSettingsDirectory() {
    const std::string appData = KnownFolderPath(FOLDERID_RoamingAppData);
    if (appData.empty())
        return {};
    return appData + (IsSeparator(appData.back()) ? "" : "\\") + "Vaultmoor\\";
}

bool CreateDirectories(const std::string& path) {
    if (path.empty())
        return false;
    // Every level is tried; those that cannot be created because they are
    // a drive, a share or a long-path prefix ("C:", "\\server\share",
    // "\\?") are there already when the whole path can exist. Whether it
    // does decides at the end.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && !IsSeparator(path[pos]))
            continue;
        const std::wstring level = WideText(path.substr(0, pos));
        if (!IsDirectory(level))
            ::CreateDirectoryW(level.c_str(), nullptr);
    }
    return IsDirectory(WideText(path));
}

}  // namespace vm
