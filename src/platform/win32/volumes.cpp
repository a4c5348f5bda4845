#include "platform/volumes.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vm {

namespace {

DriveType TypeOfRoot(const std::wstring& root) {
    switch (GetDriveTypeW(root.c_str())) {
        case DRIVE_REMOVABLE:
            return DriveType::kRemovable;
        case DRIVE_FIXED:
            return DriveType::kFixed;
        case DRIVE_REMOTE:
            return DriveType::kNetwork;
        case DRIVE_CDROM:
            return DriveType::kOptical;
        case DRIVE_RAMDISK:
            return DriveType::kRamDisk;
        default:
            return DriveType::kNone;
    }
}

// "\\server\share\" of "server\share\..."; empty without both names.
std::string ShareRootOf(std::string_view rest) {
    const std::size_t server = rest.find_first_of("\\/");
    if (server == 0 || server == std::string_view::npos)
        return {};
    std::string_view share = rest.substr(server + 1);
    share = share.substr(0, share.find_first_of("\\/"));
    if (share.empty())
        return {};
    return "\\\\" + std::string(rest.substr(0, server)) + "\\" + std::string(share) + "\\";
}

// The root of a path: "C:\" of "C:\..." or "\\?\C:\...", "\\server\share\" of
// "\\server\share\..." or "\\?\UNC\server\share\..."; empty for a path
// without either (relative, or a share without its name).
std::string RootOf(const std::string& path) {
    std::string_view rest = path;
    if (rest.starts_with("\\\\?\\UNC\\"))
        return ShareRootOf(rest.substr(8));
    if (rest.starts_with("\\\\?\\"))
        rest.remove_prefix(4);
    else if (rest.size() >= 2 && (rest[0] == '\\' || rest[0] == '/') &&
             (rest[1] == '\\' || rest[1] == '/'))
        return ShareRootOf(rest.substr(2));
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
        return std::string(rest.substr(0, 2)) + "\\";
    return {};
}

// The device behind a drive letter ("\Device\HarddiskVolume2", or the
// share of a network drive).
std::string SourceOf(const std::wstring& root) {
    wchar_t buffer[1024] = {};
    const std::wstring device = root.substr(0, 2);
    const DWORD length = QueryDosDeviceW(device.c_str(), buffer, 1024);
    return length > 0 ? Utf8Text(buffer) : std::string();
}

}  // namespace

std::vector<MountedVolume> ListMounts() {
    std::vector<MountedVolume> volumes;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if ((drives & (DWORD{1} << letter)) == 0)
            continue;
        const std::wstring root = {static_cast<wchar_t>(L'A' + letter), L':', L'\\'};
        MountedVolume volume;
        volume.mountPoint = Utf8Text(root);
        volume.type = TypeOfRoot(root);
        volume.source = SourceOf(root);
        // A drive without a medium (an empty card reader) tells no file
        // system and keeps the dialog of a missing disk away.
        const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        wchar_t fsName[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fsName,
                                  MAX_PATH + 1))
            volume.fsType = Utf8Text(fsName);
        SetErrorMode(oldMode);
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<MountedVolume> ListDrives() {
    std::vector<MountedVolume> drives;
    for (MountedVolume& volume : ListMounts()) {
        if (volume.type != DriveType::kNone)
            drives.push_back(std::move(volume));
    }
    return drives;
}

DriveType ClassifyMount(std::string_view, std::string_view mountPoint, bool, bool) {
    // Windows tells the type of a drive itself.
    return TypeOfRoot(WideText(mountPoint));
}

bool ReadVolumeLabel(const MountedVolume& volume, std::string& label) {
    label.clear();
    std::wstring root = WideText(volume.mountPoint);
    if (!root.empty() && root.back() != L'\\')
        root += L'\\';
    wchar_t name[MAX_PATH + 1] = {};
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL answered = GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr,
                                                nullptr, nullptr, 0);
    SetErrorMode(oldMode);
    if (!answered)
        return false;
    label = Utf8Text(name);
    return true;
}

std::vector<std::string> UnmountedMountPoints() {
    // A drive letter that is not attached is simply missing.
    return {};
}

std::string UnmountedMountPointOf(const std::string&, const std::vector<std::string>&) {
    return {};
}

std::string MountPointOf(const std::string& path) {
    return RootOf(path);
}

bool ReadVolumeIdentity(const std::string& path, VolumeIdentity& identity) {
    identity = VolumeIdentity();
    // The root of the volume, also of one mounted on a folder ("C:\mnt\disk\").
    const std::wstring wide = WideText(path);
    wchar_t root[MAX_PATH + 1] = {};
    if (wide.empty() || !GetVolumePathNameW(wide.c_str(), root, MAX_PATH + 1))
        return false;
    identity.mountPoint = Utf8Text(root);
    if (identity.mountPoint.empty() || identity.mountPoint.back() != '\\')
        identity.mountPoint += '\\';
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    wchar_t guidPath[MAX_PATH + 1] = {};
    if (GetVolumeNameForVolumeMountPointW(root, guidPath, MAX_PATH + 1))
        identity.uuid = Utf8Text(guidPath);
    wchar_t label[MAX_PATH + 1] = {};
    wchar_t fsName[MAX_PATH + 1] = {};
    if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, fsName,
                              MAX_PATH + 1)) {
        identity.label = Utf8Text(label);
        identity.fsType = Utf8Text(fsName);
    }
    SetErrorMode(oldMode);
    identity.source = identity.uuid.empty() ? RootOf(path) : identity.uuid;
    return true;
}

}  // namespace vm
