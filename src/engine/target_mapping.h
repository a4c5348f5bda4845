#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/sorted_string_array.h"
#include "engine/file_name.h"
#include "platform/path_style.h"

namespace vm {

class CBackupJob;

// The job settings that decide where a source file lands in the target.
struct TargetLayout {
    // CBackupJob::SubdirectoryLayout: 0 drive directory (prefix, drive,
    // postfix), 1 full path without drive directory, 2 path below the
    // common directory of the include directories.
    std::int32_t subdirectories = 0;
    std::string drivePrefix;
    std::string drivePostfix;
    bool compressionEnable = false;
    bool granularityEnable = false;
    std::int32_t granularity = 1;  // directory level 1 to 10
    std::int32_t format = 0;       // 0 Zip, 1 7z
    std::string archiveFilename;   // archive name of a directory's own files

    static TargetLayout FromJob(const CBackupJob& job);
};

// Maps source paths to target paths, directories to archives, and target
// paths back to sources, for one resolved target root (ending in the
// separator) and one common directory of the include directories.
class CTargetMapping {
public:
    CTargetMapping() = default;
    CTargetMapping(TargetLayout layout, std::string targetRoot, std::string commonDirectory,
                   PathStyle style = PathStyle::Native());

    const TargetLayout& Layout() const { return layout_; }
    const std::string& TargetRoot() const { return targetRoot_; }
    const CFileName& CommonDirectory() const { return commonDirectory_; }
    PathStyle Style() const { return style_; }

    // Where a source file or directory (trailing separator kept) lives in
    // the target.
    std::string MapToTarget(const CFileName& source) const;
    std::string MapToTarget(std::string_view source) const;
    // The directory that holds the copies of the files directly inside the
    // source directory `directory` (ending in the separator) under their
    // own names: a file's copy is this directory followed by the file's
    // name, as MapToTarget has it. Nothing where the layout does not place
    // them so (a directory above the common directory).
    std::optional<std::string> MapFilesToTarget(const CFileName& directory) const;
    // The source path of a target path, or nothing when the target path
    // does not belong to the layout (outside the target root, or in layout
    // 0 not inside a drive directory).
    std::optional<std::string> MapToSource(std::string_view target) const;
    // The target directory that receives an include directory's tree.
    std::string TargetBaseDir(const CFileName& includeDirectory) const;

    // Compressed jobs. The source directory the member names of a file's
    // archive are relative to.
    std::string ArchiveBaseDir(const CFileName& file) const;
    // The archive file that holds a source file.
    std::string ArchivePath(const CFileName& file) const;
    // The file's name inside its archive: its path after ArchiveBaseDir.
    std::string ArchiveMemberName(const CFileName& file) const;

private:
    // The drive directory of layout 0: prefix, drive letter, postfix.
    std::string DriveDirectory(const CFileName& source) const;
    // Levels of the common directory that the archive levels skip.
    int CommonLevels() const;
    // Directory levels of a file's path that name its archive (g + c).
    int ArchiveLevels() const;
    CFileName FileName(std::string_view path) const { return CFileName(std::string(path), style_); }

    TargetLayout layout_;
    std::string targetRoot_;
    CFileName commonDirectory_;
    PathStyle style_ = PathStyle::Native();
};

// The form the file services are given: in Windows style "\\?\" + path, or
// "\\?\UNC\server\..." for a share, a path already so prefixed unchanged.
// POSIX paths have no such form and are returned as they are.
std::string ToLongPath(std::string_view path, PathStyle style = PathStyle::Native());

// The highest common directory of include directories (each ending in the
// separator): the longest prefix of the first one that ends in a separator
// and begins every other one, compared case-sensitively. Empty when not even
// the root is shared, or for an empty list.
std::string CommonDirectoryOf(std::span<const std::string> includeDirectories,
                              PathStyle style = PathStyle::Native());
std::string CommonDirectoryOf(const CSortedStringArray& includeDirectories,
                              PathStyle style = PathStyle::Native());

}  // namespace vm
