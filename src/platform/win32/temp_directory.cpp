/*
 * Creates uniquely named temporary files and directories below the user's temporary directory.
 * UniqueName joins the temporary directory, the prefix and up to six hexadecimal characters taken
 * from a new GUID's text. CreateTempFile and CreatePrivateTempDirectory try such names up to
 * kAttempts times and try again only when the name is already taken; any other Windows error is
 * returned at once. Both set `path` and return 0 on success, and return err::kFileExists when
 * every attempt hit an existing name.
 */
#include "platform/temp_directory.h"

#include <windows.h>

#include "platform/error_codes.h"
#include "platform/guid.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

constexpr int kAttempts = 100;

// A fresh name below the temporary directory: `prefix` and six letters or
// digits from a new GUID.
std::string UniqueName(std::string_view prefix) {
    std::string name = TempDirectory();
    name.append(prefix);
    const std::string guid = NewGuidText();
    for (char c : guid) {
        // Counts only the characters added after the prefix, so the loop stops once six have been
        // taken; characters other than hexadecimal digits are skipped.
        if (name.size() - TempDirectory().size() - prefix.size() == 6)
            break;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
            name += c;
    }
    return name;
}

}  // namespace

std::string TempDirectory() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    std::string path =
        length > 0 ? Utf8Text(std::wstring_view(buffer, length)) : "C:\\Windows\\Temp\\";
    // Ensures a trailing backslash so the appended prefix starts a name inside the directory, e.g.
    // "C:\Temp" becomes "C:\Temp\".
    if (path.back() != '\\')
        path += '\\';
    return path;
}

int CreateTempFile(std::string_view prefix, std::string& path) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = UniqueName(prefix);
        // A file in the user's own temporary directory is the user's alone.
        const HANDLE file = CreateFileW(WideText(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            path = name;
            return 0;
        }
        // Only a name collision earns another try; any other failure, such as denied access, is
        // returned as the Windows error code.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return static_cast<int>(GetLastError());
    }
    return err::kFileExists;
}

int CreatePrivateTempDirectory(std::string_view prefix, std::string& path) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = UniqueName(prefix);
        if (CreateDirectoryW(WideText(name).c_str(), nullptr)) {
            // The directory path is returned with a trailing backslash, unlike the file path, so
            // callers can append names to it directly.
            path = name + '\\';
            return 0;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return static_cast<int>(GetLastError());
    }
    return err::kFileExists;
}

}  // namespace vm
