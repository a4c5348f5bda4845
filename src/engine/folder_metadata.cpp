#include "engine/folder_metadata.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/directory_cursor.h"
#include "engine/file_name.h"
#include "engine/folder_info_reader.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "engine/target_mapping.h"
#include "platform/file_system.h"
#include "platform/open_directory.h"

namespace vm {

namespace {

// The sticky bit too: in a directory others may write to, it keeps them
// from replacing or deleting the copies they do not own.
constexpr std::uint32_t kPermissionBits = 01777;
constexpr std::uint32_t kOwnerFullAccess = 0700;

bool HasStream(const CFolderInfo& folder, const std::string& name) {
    return std::any_of(folder.Streams.begin(), folder.Streams.end(),
                       [&name](const STREAMINFO& stream) { return stream.Name == name; });
}

// Makes the target's streams those of the source, with `remove(name)` and
// `write(name, data)` acting on the target. Returns the number of streams
// removed or written.
template <class Remove, class Write>
int SynchroniseStreams(const CFolderInfo& source, const CFolderInfo& target, Remove remove,
                       Write write) {
    int changes = 0;
    for (const STREAMINFO& stream : target.Streams) {
        if (!HasStream(source, stream.Name) && remove(stream.Name) == 0)
            ++changes;
    }
    std::string data;
    for (const STREAMINFO& stream : source.Streams) {
        if (ReadStream(source.Path, stream.Name, data) == 0 && write(stream.Name, data) == 0)
            ++changes;
    }
    return changes;
}

std::size_t Separators(std::string_view path, PathStyle style) {
    std::size_t count = 0;
    for (const char *at = path.data(), *end = path.data() + path.size();
         (at = static_cast<const char*>(std::memchr(at, style.separator, end - at))) != nullptr;
         ++at) {
        ++count;
    }
    return count;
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
    // Both lie on the same root: their separators tell their levels.
    if (Separators(mapping.MapToTarget(folder), style) <=
        Separators(mapping.TargetBaseDir(folder), style)) {
        return false;
    }
    // With a directory level, the folders deeper than the levels that name
    // the archives (those of the common directory included) exist only
    // inside archives: exactly those below their own archive base.
    const TargetLayout& layout = mapping.Layout();
    if (!layout.compressionEnable || !layout.granularityEnable)
        return true;
    const CFileName base(mapping.ArchiveBaseDir(folder), style);
    return folder.DirectoryLevels() <= base.DirectoryLevels();
}

void SynchroniseFolder(const CFolderInfo& source, const std::string& targetPath) {
    const CFolderInfo target = ReadFolderInfo(targetPath);
    const int changes = SynchroniseStreams(
        source, target, [&](const std::string& name) { return RemoveStream(targetPath, name); },
        [&](const std::string& name, const std::string& data) {
            return WriteStream(targetPath, name, data);
        });
    if (!source.Valid || !target.Valid)
        return;
    if (changes == 0 && MetadataAgrees(source.AttributeData, target.AttributeData))
        return;
    // A file system that keeps no creation time has none to set.
    SetFileTimes(targetPath, source.AttributeData.lastAccessTime,
                 source.AttributeData.lastWriteTime);
    SetPermissions(targetPath, TargetFolderMode(source.AttributeData.mode));
}

void SynchroniseFolder(const CFolderInfo& source, const CDirectoryHandle& target,
                       const std::string& targetPath) {
    const CFolderInfo record = ReadFolderInfo(targetPath, target);
    const int changes = SynchroniseStreams(
        source, record, [&](const std::string& name) { return RemoveStream(target, name); },
        [&](const std::string& name, const std::string& data) {
            return WriteStream(target, name, data);
        });
    if (!source.Valid || !record.Valid)
        return;
    if (changes == 0 && MetadataAgrees(source.AttributeData, record.AttributeData))
        return;
    SetFileTimes(target, source.AttributeData.lastAccessTime, source.AttributeData.lastWriteTime);
    SetPermissions(target, TargetFolderMode(source.AttributeData.mode));
}

void SetFolderMetadata(RunState& run, const CTargetMapping& mapping) {
    const PathStyle style = mapping.Style();
    const std::string root = ToLongPath(mapping.TargetRoot(), style);
    // The folders come deepest first, each near the one before it: the
    // cursor reopens only the levels in which they differ.
    CDirectoryCursor target(style, run.targetIdentity);
    for (std::ptrdiff_t i = run.folderList.Size() - 1; i >= 0; --i) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        const CFolderInfo& folder = run.folderList[i];
        if (!HasOwnTargetFolder(folder, mapping))
            continue;
        const std::string path = ToLongPath(mapping.MapToTarget(folder.Path), style);
        // A target folder that is missing, or reached only through a link,
        // is left alone.
        if (NoteTargetError(run, target.MoveTo(root, path)) == 0)
            SynchroniseFolder(folder, target.Directory(), path);
    }
}

}  // namespace vm
