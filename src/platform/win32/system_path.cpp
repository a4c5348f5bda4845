/*
 * Turns UTF-8 paths into the absolute long forms that the wide file-system calls take, and
 * converts times and attributes between the system's form and the program's FileTime and FileInfo.
 * SystemPath resolves a path through FullPath and then trims it with DropTrailingSeparators, which
 * relies on SystemRootLength to keep a root intact. OpenPath and QueryHandleInfo are meant to be
 * used together: a handle is opened first, and its attributes, reparse tag, size and times then
 * pass through FillInfo.
 */
#include "platform/win32/system_path.h"

#include <vector>

#include "platform/error_codes.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
// Ticks of 100 ns between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochTicks = 116444736000000000LL;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveAbsolute(std::wstring_view path) {
    return path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]) &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// GetFullPathNameW for paths of any length.
std::wstring FullPath(const std::wstring& path) {
    // GetFullPathNameW returns the characters written when the buffer fits, and the size needed,
    // counting the null, when it does not; the loop grows the buffer to that size and asks again.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        // On failure the path is returned as given rather than empty.
        if (length == 0)
            return path;
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

void DropTrailingSeparators(std::wstring& path) {
    const std::size_t root = SystemRootLength(path);
    // The size guard keeps a bare "\\?\" whole, and a "\\.\" path, which has no root length, is
    // trimmed only down to that prefix. For example, "\\?\C:\dir\\" (root 7) becomes "\\?\C:\dir",
    // while "\\?\C:\" stays as it is.
    while (path.size() > root && path.size() > kLongPrefix.size() && path.back() == L'\\')
        path.pop_back();
}

}  // namespace

std::size_t SystemRootLength(std::wstring_view path) {
    // For example, in "\\?\UNC\srv\sh\x" the separator after "srv" sits at 11 and the one after
    // "sh" at 14, so the root is 15 characters long. Without that last separator the whole path
    // counts as the root.
    if (path.starts_with(kLongUncPrefix)) {
        // "\\?\UNC\server\share\"
        const std::size_t server = path.find(L'\\', kLongUncPrefix.size());
        if (server == std::wstring_view::npos)
            return path.size();
        const std::size_t share = path.find(L'\\', server + 1);
        return share == std::wstring_view::npos ? path.size() : share + 1;
    }
    if (path.starts_with(kLongPrefix)) {
        const std::wstring_view rest = path.substr(kLongPrefix.size());
        // "\\?\C:\..." gives 7, and a bare "\\?\C:" gives 6.
        if (rest.size() >= 2 && rest[1] == L':')
            return kLongPrefix.size() + (rest.size() >= 3 ? 3 : 2);
        const std::size_t volume = rest.find(L'\\');  // "\\?\Volume{...}\"
        return volume == std::wstring_view::npos ? path.size() : kLongPrefix.size() + volume + 1;
    }
    return 0;
}

std::wstring SystemPath(std::string_view path) {
    std::wstring wide = WideText(path);
    // Paths that are already long and device paths ("\\.\") keep their slashes and are not
    // resolved further.
    if (wide.starts_with(kLongPrefix) || wide.starts_with(L"\\\\.\\")) {
        DropTrailingSeparators(wide);
        return wide;
    }
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    std::wstring result;
    if (wide.size() >= 2 && wide[0] == L'\\' && wide[1] == L'\\') {
        // substr(2) drops the leading "\\" of the resolved share path, so "\\srv\sh\x" becomes
        // "\\?\UNC\srv\sh\x".
        result = std::wstring(kLongUncPrefix) + FullPath(wide).substr(2);
    } else {
        // "." and ".." are not resolved in the long form: the full path
        // resolves them first, for drive paths as well.
        const std::wstring full = IsDriveAbsolute(wide) && wide.find(L"\\.") == std::wstring::npos
                                      ? wide
                                      : FullPath(wide);
        // "C:/a/b" skips resolution and becomes "\\?\C:\a\b", while a relative path or one holding
        // "\." is first resolved against the current directory.
        result = std::wstring(kLongPrefix) + full;
    }
    DropTrailingSeparators(result);
    return result;
}

std::wstring JoinSystemPath(const std::wstring& directory, std::string_view name) {
    std::wstring joined = directory;
    // An empty directory yields the name alone.
    if (!joined.empty() && joined.back() != L'\\')
        joined += L'\\';
    joined += WideText(name);
    return joined;
}

int LastSystemError() {
    return static_cast<int>(GetLastError());
}

FileTime FromFiletime(const FILETIME& time) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime) -
        kEpochTicks;
    // Division truncates toward zero, so times before 1970 need the correction: ticks -1 give
    // seconds 0 and rest -1, which becomes seconds -1 and rest 9999999, that is 999999900 ns.
    std::int64_t seconds = ticks / 10000000;
    std::int64_t rest = ticks % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    return FileTime{seconds, static_cast<std::int32_t>(rest * 100)};
}

FILETIME ToFiletime(FileTime time) {
    // Nanoseconds below 100 are dropped; for example {0, 150} gives one tick past the epoch.
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(time.seconds * 10000000 + time.nanoseconds / 100 + kEpochTicks);
    FILETIME result{};
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

bool IsLinkTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

void FillInfo(DWORD attributes, DWORD reparseTag, std::uint64_t size, const FILETIME& lastWrite,
              const FILETIME& lastAccess, FileInfo& info) {
    const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The link test comes first, so a symbolic link or junction to a directory reports kSymlink
    // and not kDirectory.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(reparseTag);
    if (link)
        info.type = EntryType::kSymlink;
    else if (directory)
        info.type = EntryType::kDirectory;
    else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        info.type = EntryType::kOther;
    else
        info.type = EntryType::kFile;
    // The attribute numbers of the program are those of Windows.
    info.attributes = attributes;
    // Windows has no permission bits; the read-only attribute stands for the
    // missing write permission.
    const std::uint32_t all = directory ? 0777 : 0666;
    // A read-only file gets 0444 and a read-only directory 0555.
    info.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (all & ~std::uint32_t{0222}) : all;
    // Directories, links and devices report a size of 0.
    info.size = info.type == EntryType::kFile ? static_cast<std::int64_t>(size) : 0;
    info.lastWrite = FromFiletime(lastWrite);
    info.lastAccess = FromFiletime(lastAccess);
}

// An embedded NUL would cut the name short once it reaches the system calls, which take
// null-terminated strings.
bool IsSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The handle may be invalid, so callers check Valid() and read LastSystemError. Full sharing means
// that neither other handles block this open nor this handle blocks others, including deletion.
CUniqueHandle OpenPath(const std::wstring& path, DWORD access, DWORD flags, DWORD disposition) {
    return CUniqueHandle(CreateFileW(path.c_str(), access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, disposition, flags, nullptr));
}

int QueryHandleInfo(HANDLE handle, FileInfo& info) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return LastSystemError();
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return LastSystemError();
    DWORD tag = 0;
    // The tag is asked for only on reparse points; if that query fails it stays 0, which IsLinkTag
    // does not count as a link.
    if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tagInfo{};
        if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tagInfo, sizeof tagInfo))
            tag = tagInfo.ReparseTag;
    }
    // The LARGE_INTEGER times are split into the two FILETIME halves that FillInfo takes.
    FILETIME write{};
    write.dwLowDateTime = basic.LastWriteTime.LowPart;
    write.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.HighPart);
    FILETIME access{};
    access.dwLowDateTime = basic.LastAccessTime.LowPart;
    access.dwHighDateTime = static_cast<DWORD>(basic.LastAccessTime.HighPart);
    FillInfo(basic.FileAttributes, tag, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
             write, access, info);
    return 0;
}

}  // namespace vm
