#include "engine/folder_metadata.h"

#include <algorithm>

#include "engine/file_name.h"
#include "engine/folder_info_reader.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "platform/file_system.h"

namespace vm {

namespace {

constexpr std::uint32_t kPermissionBits = 0777;
constexpr std::uint32_t kOwnerFullAccess = 0700;

bool HasStream(const CFolderInfo& folder, const std::string& name) {
    return std::any_of(folder.Streams.begin(), folder.Streams.end(),
                       [&name](const STREAMINFO& stream) { return stream.Name == name; });
}

// Makes the target's streams those of the source. Returns the number of
// streams removed or written.
int SynchroniseStreams(const CFolderInfo& source, const CFolderInfo& target) {
    int changes = 0;
    for (const STREAMINFO& stream : target.Streams) {
        if (!HasStream(source, stream.Name) && RemoveStream(target.Path, stream.Name) == 0)
            ++changes;
    }
    std::string data;
    for (const STREAMINFO& stream : source.Streams) {
        if (ReadStream(source.Path, stream.Name, data) == 0 &&
            WriteStream(target.Path, stream.Name, data) == 0) {
            ++changes;
        }
    }
    return changes;
}

bool MetadataAgrees(const FolderAttributeData& source, const FolderAttributeData& target) {
    // The permission bits are the attribute record on POSIX: read-only is
    // the owner's missing write permission, and hidden follows from the
    // name, which the copy shares.
    return source.creationTime == target.creationTime &&
           source.lastWriteTime == target.lastWriteTime &&
           TargetFolderMode(source.mode) == (target.mode & 07777);
}

}  // namespace

std::uint32_t TargetFolderMode(std::uint32_t sourceMode) {
    return (sourceMode & kPermissionBits) | kOwnerFullAccess;
}

bool HasOwnTargetFolder(const CFolderInfo& source, const CTargetMapping& mapping) {
    const PathStyle style = mapping.Style();
    const CFileName folder(source.Path, style);
    if (folder.DirectoryLevels() == 0)
        return false;
    const CFileName target(mapping.MapToTarget(folder), style);
    const CFileName top(mapping.TargetBaseDir(folder), style);
    if (target.DirectoryLevels() <= top.DirectoryLevels())
        return false;
    const TargetLayout& layout = mapping.Layout();
    return !(layout.compressionEnable && layout.granularityEnable &&
             folder.DirectoryLevels() >= layout.granularity);
}

void SynchroniseFolder(const CFolderInfo& source, const std::string& targetPath) {
    const CFolderInfo target = ReadFolderInfo(targetPath);
    const int changes = SynchroniseStreams(source, target);
    if (!source.Valid || !target.Valid)
        return;
    if (changes == 0 && MetadataAgrees(source.AttributeData, target.AttributeData))
        return;
    // A file system that keeps no creation time has none to set.
    SetFileTimes(targetPath, source.AttributeData.lastAccessTime,
                 source.AttributeData.lastWriteTime);
    SetPermissions(targetPath, TargetFolderMode(source.AttributeData.mode));
}

void SetFolderMetadata(RunState& run, const CTargetMapping& mapping) {
    for (std::ptrdiff_t i = run.folderList.Size() - 1; i >= 0; --i) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        const CFolderInfo& folder = run.folderList[i];
        if (!HasOwnTargetFolder(folder, mapping))
            continue;
        SynchroniseFolder(folder, ToLongPath(mapping.MapToTarget(folder.Path), mapping.Style()));
    }
}

}  // namespace vm
