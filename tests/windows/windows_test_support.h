#pragma once

#include <windows.h>

#include <string>

#include "platform/guid.h"
#include "platform/program_paths.h"
#include "platform/win32/wide_text.h"

namespace vm::test {

// A fresh directory below the user's temporary directory, removed with
// everything in it when the object goes. Its name holds a blank, so that
// every path below it needs quoting on a command line.
class WinTempDir {
public:
    explicit WinTempDir(const std::string& prefix = "vm test ") {
        wchar_t buffer[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
        path_ = Utf8Text(std::wstring(buffer, length)) + prefix + NewGuidText().substr(1, 8) + "\\";
        CreateDirectories(path_);
    }
    ~WinTempDir() { Remove(WideText(path_.substr(0, path_.size() - 1))); }
    WinTempDir(const WinTempDir&) = delete;
    WinTempDir& operator=(const WinTempDir&) = delete;

    // The directory, ending in a backslash.
    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& relative) const { return path_ + relative; }

private:
    static void Remove(const std::wstring& path) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return;
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ::DeleteFileW(path.c_str());
            return;
        }
        WIN32_FIND_DATAW entry{};
        const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..")
                    Remove(path + L"\\" + name);
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(path.c_str());
    }

    std::string path_;
};

// The default value of a registry key, or nothing.
inline bool ReadDefaultValue(HKEY root, const std::string& key, std::string& value) {
    wchar_t buffer[2048] = {};
    DWORD bytes = sizeof buffer - sizeof(wchar_t);
    if (::RegGetValueW(root, WideText(key).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer,
                       &bytes) != ERROR_SUCCESS)
        return false;
    value = Utf8Text(buffer);
    return true;
}

inline bool KeyExists(HKEY root, const std::string& key) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, WideText(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(handle);
    return true;
}

inline bool FileExists(const std::string& path) {
    return ::GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A program of the build beside the test program (or one directory up);
// empty when there is none.
inline std::string BuiltProgram(const std::string& name) {
    for (const std::string& directory : {ProgramDirectory(), ProgramDirectory() + "..\\"}) {
        if (FileExists(directory + name))
            return directory + name;
    }
    return {};
}

}  // namespace vm::test
