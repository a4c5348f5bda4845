#include "platform/directory_identity.h"

#include <vector>

#include "platform/directory_stack.h"
#include "platform/error_codes.h"
#include "platform/path_style.h"
#include "platform/win32/open_directory_record.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

struct Identity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool directory = false;

    bool operator==(const Identity& other) const {
        return volume == other.volume && index == other.index;
    }
};

// The volume serial number and the file index: what device and inode are
// on POSIX.
int IdentityOfHandle(HANDLE handle, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return LastSystemError();
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return 0;
}

// Opens a path (links followed) for its identity only.
CUniqueHandle OpenForIdentity(const std::wstring& path) {
    return OpenPath(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
}

// The path the system reached through an open handle, links resolved, in
// long form.
std::wstring FinalPath(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// The usual spelling of a long path: "C:\..." and "\\server\share\...".
std::string ShortForm(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return Utf8Text(L"\\\\" + path.substr(8));
    if (path.starts_with(L"\\\\?\\"))
        return Utf8Text(path.substr(4));
    return Utf8Text(path);
}

bool IsAbsolute(const std::string& path) {
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           path.starts_with("\\\\") || path.starts_with("//");
}

}  // namespace

int DirectoryIdentity(const CDirectoryHandle& directory, std::uint64_t& device,
                      std::uint64_t& inode) {
    const DirectoryRecord* record = RecordOf(directory);
    if (record == nullptr)
        return err::kBadHandle;
    Identity identity;
    if (const int error = IdentityOfHandle(record->handle.Get(), identity); error != 0)
        return error;
    device = identity.volume;
    inode = identity.index;
    return 0;
}

int PathDirectoryIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
    const CUniqueHandle handle = OpenForIdentity(SystemPath(path));
    if (!handle.Valid())
        return LastSystemError();
    Identity identity;
    if (const int error = IdentityOfHandle(handle.Get(), identity); error != 0)
        return error;
    device = identity.volume;
    inode = identity.index;
    return 0;
}

bool IsDirectoryAtOrBelow(const std::string& inner, const std::string& outer) {
    const CUniqueHandle outerHandle = OpenForIdentity(SystemPath(outer));
    Identity wanted;
    if (!outerHandle.Valid() || IdentityOfHandle(outerHandle.Get(), wanted) != 0)
        return false;
    const CUniqueHandle innerHandle = OpenForIdentity(SystemPath(inner));
    Identity current;
    if (!innerHandle.Valid() || IdentityOfHandle(innerHandle.Get(), current) != 0)
        return false;
    // Up the resolved path until the directory is met or the root passed.
    std::wstring level = FinalPath(innerHandle.Get());
    for (;;) {
        if (current == wanted)
            return true;
        const std::size_t root = SystemRootLength(level);
        const std::size_t separator = level.rfind(L'\\');
        if (level.empty() || separator == std::wstring::npos || separator + 1 <= root ||
            level.size() <= root)
            return false;
        level.erase(separator);
        const CUniqueHandle parent = OpenForIdentity(level.size() < root ? level + L'\\' : level);
        if (!parent.Valid() || IdentityOfHandle(parent.Get(), current) != 0)
            return false;
    }
}

// Windows mounts whole volumes only, never a directory inside one at a
// second place, so the walk of IsDirectoryAtOrBelow and the final paths the
// system resolves, junctions and links followed, tell where it is stored.
std::optional<std::string> StoredPathBelow(const std::string& inner, const std::string& outer) {
    if (!IsDirectoryAtOrBelow(inner, outer))
        return std::nullopt;
    std::string real = CanonicalPath(inner);
    std::string realOuter = CanonicalPath(outer);
    for (std::string* path : {&real, &realOuter}) {
        if (!path->empty() && path->back() != '\\')
            *path += '\\';
    }
    if (realOuter.empty() || !PathStartsWith(real, realOuter, PathStyle::Windows()))
        return std::nullopt;
    return real.substr(realOuter.size());
}

// Not answered on Windows: volumes mounted on folders are not listed, and
// the checks there keep to the paths and the final paths the system
// resolves.
std::vector<std::string> MountPointsBelow(const std::string& /*dir*/) {
    return {};
}

bool IsSameDirectory(const std::string& a, const std::string& b) {
    const CUniqueHandle first = OpenForIdentity(SystemPath(a));
    const CUniqueHandle second = OpenForIdentity(SystemPath(b));
    Identity one;
    Identity two;
    return first.Valid() && second.Valid() && IdentityOfHandle(first.Get(), one) == 0 &&
           IdentityOfHandle(second.Get(), two) == 0 && one.directory && two.directory && one == two;
}

std::string CanonicalPath(const std::string& path) {
    if (!IsAbsolute(path))
        return {};
    const bool endsInSeparator = path.back() == '\\' || path.back() == '/';
    std::wstring head = SystemPath(path);
    const std::size_t root = SystemRootLength(head);
    std::wstring rest;
    for (;;) {
        const CUniqueHandle handle = OpenForIdentity(head);
        std::wstring resolved = handle.Valid() ? FinalPath(handle.Get()) : std::wstring();
        if (!resolved.empty()) {
            if (!rest.empty()) {
                if (resolved.back() != L'\\')
                    resolved += L'\\';
                resolved += rest;
            }
            if (endsInSeparator && resolved.back() != L'\\')
                resolved += L'\\';
            return ShortForm(resolved);
        }
        const std::size_t separator = head.rfind(L'\\');
        if (separator == std::wstring::npos || head.size() <= root)
            return {};
        const std::wstring last = head.substr(separator + 1);
        if (!last.empty())
            rest = rest.empty() ? last : last + L"\\" + rest;
        head.erase(separator + 1 <= root ? root : separator);
    }
}

}  // namespace vm
