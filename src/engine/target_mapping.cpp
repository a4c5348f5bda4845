#include "engine/target_mapping.h"

#include <algorithm>
#include <utility>

#include "base/string_table.h"
#include "job/backup_job.h"
#include "job/directory_list.h"

namespace vm {

namespace {

constexpr std::int32_t kMinGranularity = 1;
constexpr std::int32_t kMaxGranularity = 10;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// `text` holds `expected` at `pos` under the path comparison.
bool HasAt(std::string_view text, size_t pos, std::string_view expected, PathStyle style) {
    return pos <= text.size() && text.size() - pos >= expected.size() &&
           PathsEqual(text.substr(pos, expected.size()), expected, style);
}

// Whether a text can be part of one directory level: no separator of
// either style, no NUL, and not a name of the directory itself or its
// parent.
bool StaysOneLevel(std::string_view text) {
    constexpr std::string_view kForbidden("/\\\0", 3);
    return text != "." && text != ".." && text.find_first_of(kForbidden) == std::string_view::npos;
}

// `path` with its "." and ".." levels and doubled separators resolved below
// the first `rootLength` characters, as Windows resolves a path without the
// long-path prefix (which takes them as names). ".." stops at the root.
std::string WithoutDotLevels(std::string_view path, size_t rootLength, char separator) {
    std::string result(path.substr(0, rootLength));
    for (size_t begin = rootLength; begin <= path.size();) {
        const size_t end = std::min(path.find(separator, begin), path.size());
        const std::string_view level = path.substr(begin, end - begin);
        if (level == "..") {
            if (result.size() > rootLength) {
                result.pop_back();
                const size_t cut = result.rfind(separator);
                result.erase(cut == std::string::npos || cut + 1 < rootLength ? rootLength
                                                                              : cut + 1);
            }
        } else if (!level.empty() && level != ".") {
            result += level;
            if (end < path.size())
                result += separator;
        }
        begin = end + 1;
    }
    return result;
}

// The default text `textId`, or `fallback` where a language's text would not
// make a name of its own.
std::string DefaultName(TextId textId, std::string_view fallback) {
    const std::string_view text = LoadText(textId);
    return std::string(!text.empty() && StaysOneLevel(text) ? text : fallback);
}

}  // namespace

TargetLayout TargetLayout::FromJob(const CBackupJob& job) {
    TargetLayout layout;
    layout.subdirectories = job.subdirectories;
    // The names the job adds to target paths never lead out of the target:
    // one that could is replaced by its default.
    layout.drivePrefix = StaysOneLevel(job.drivePrefix)
                             ? job.drivePrefix
                             : DefaultName(TextId::kDefaultDrivePrefix, "Drive_");
    layout.drivePostfix = StaysOneLevel(job.drivePostfix) ? job.drivePostfix : std::string();
    // Without a drive letter prefix and postfix alone name the drive
    // directory; with neither, the drive directories of all sources would
    // be the target root itself.
    if (layout.drivePrefix.empty() && layout.drivePostfix.empty())
        layout.drivePrefix = DefaultName(TextId::kDefaultDrivePrefix, "Drive_");
    layout.compressionEnable = job.compressionEnable;
    layout.granularityEnable = job.granularityEnable;
    layout.granularity = job.granularity;
    layout.format = job.compressionFormat;
    layout.archiveFilename = !job.archiveFilename.empty() && StaysOneLevel(job.archiveFilename)
                                 ? job.archiveFilename
                                 : DefaultName(TextId::kDefaultArchiveFilename, "-Files-");
    return layout;
}

CTargetMapping::CTargetMapping(TargetLayout layout, std::string targetRoot,
                               std::string commonDirectory, PathStyle style)
    : layout_(std::move(layout)),
      targetRoot_(std::move(targetRoot)),
      commonDirectory_(std::move(commonDirectory), style),
      style_(style) {}

std::string CTargetMapping::DriveDirectory(const CFileName& source) const {
    std::string directory = layout_.drivePrefix;
    if (style_.driveLetters && !source.Unc()) {
        // The drive letter is the first character of the root after a
        // long-path prefix; a share has none.
        const std::string root = source.Root();
        const size_t at = source.LongPrefix() ? 4 : 0;
        if (root.size() > at)
            directory += root[at];
    }
    directory += layout_.drivePostfix;
    // Without prefix, letter and postfix there is no drive directory level
    // (rather than an empty name, which would double the separator).
    if (!directory.empty())
        directory += style_.separator;
    return directory;
}

std::string CTargetMapping::MapToTarget(const CFileName& source) const {
    switch (layout_.subdirectories) {
        case CBackupJob::kLayoutDriveDirectory:
            return targetRoot_ + DriveDirectory(source) + std::string(source.PathBelowRoot());
        case CBackupJob::kLayoutBelowCommonRoot:
            if (!commonDirectory_.Empty()) {
                // Ancestors of the common directory map to the target root.
                const std::string& common = commonDirectory_.Path();
                if (source.Path().size() > common.size() &&
                    PathStartsWith(source.Path(), common, style_)) {
                    return targetRoot_ + source.Path().substr(common.size());
                }
                return targetRoot_;
            }
            break;
        default:
            break;
    }
    return targetRoot_ + std::string(source.PathBelowRoot());
}

std::string CTargetMapping::MapToTarget(std::string_view source) const {
    return MapToTarget(FileName(source));
}

std::optional<std::string> CTargetMapping::MapFilesToTarget(const CFileName& directory) const {
    // Every layout keeps the part of a path below the directory as it is,
    // except that the ancestors of the common directory, files and all, map
    // to the target root itself.
    if (!directory.IsDirectoryPath())
        return std::nullopt;
    if (layout_.subdirectories == CBackupJob::kLayoutBelowCommonRoot && !commonDirectory_.Empty() &&
        !PathStartsWith(directory.Path(), commonDirectory_.Path(), style_)) {
        return std::nullopt;
    }
    std::string target = MapToTarget(directory);
    if (target.empty() || target.back() != style_.separator)
        return std::nullopt;
    return target;
}

std::optional<std::string> CTargetMapping::MapToSource(std::string_view target) const {
    if (targetRoot_.empty() || !PathStartsWith(target, targetRoot_, style_))
        return std::nullopt;
    const std::string_view rest = target.substr(targetRoot_.size());

    switch (layout_.subdirectories) {
        case CBackupJob::kLayoutDriveDirectory: {
            // Only paths inside a drive directory (prefix, drive letter,
            // postfix, separator) belong to a source.
            if (!style_.driveLetters && layout_.drivePrefix.empty() &&
                layout_.drivePostfix.empty()) {
                return style_.separator + std::string(rest);
            }
            if (!HasAt(rest, 0, layout_.drivePrefix, style_))
                return std::nullopt;
            size_t pos = layout_.drivePrefix.size();
            char letter = 0;
            if (style_.driveLetters) {
                if (pos >= rest.size() || !IsAsciiLetter(rest[pos]))
                    return std::nullopt;
                letter = rest[pos++];
            }
            if (!HasAt(rest, pos, layout_.drivePostfix, style_))
                return std::nullopt;
            pos += layout_.drivePostfix.size();
            if (pos >= rest.size() || rest[pos] != style_.separator)
                return std::nullopt;
            std::string source;
            if (letter != 0) {
                source += letter;
                source += ':';
            }
            source += rest.substr(pos);
            return source;
        }
        case CBackupJob::kLayoutBelowCommonRoot:
            if (commonDirectory_.Empty())
                return std::nullopt;
            return commonDirectory_.Path() + std::string(rest);
        default: {
            const std::string root = commonDirectory_.Root();
            if (root.empty())
                return std::nullopt;
            return root + std::string(rest);
        }
    }
}

std::string CTargetMapping::TargetBaseDir(const CFileName& includeDirectory) const {
    if (layout_.subdirectories == CBackupJob::kLayoutDriveDirectory)
        return targetRoot_ + DriveDirectory(includeDirectory);
    return targetRoot_;
}

int CTargetMapping::CommonLevels() const {
    return layout_.subdirectories == CBackupJob::kLayoutBelowCommonRoot
               ? commonDirectory_.DirectoryLevels()
               : 0;
}

int CTargetMapping::ArchiveLevels() const {
    return std::clamp(layout_.granularity, kMinGranularity, kMaxGranularity) + CommonLevels();
}

std::string CTargetMapping::ArchiveBaseDir(const CFileName& file) const {
    if (!layout_.granularityEnable)
        return file.RootAndDirectory();
    return file.FirstLevels(ArchiveLevels() - 1);
}

std::string CTargetMapping::ArchivePath(const CFileName& file) const {
    std::string path;
    if (!layout_.granularityEnable) {
        path = MapToTarget(FileName(file.RootAndDirectory())) + layout_.archiveFilename;
    } else {
        const int levels = ArchiveLevels();
        path = MapToTarget(FileName(file.FirstLevels(levels)));
        if (file.DirectoryLevels() < levels)
            path += layout_.archiveFilename;
        else if (!path.empty() && path.back() == style_.separator)
            path.pop_back();
    }
    path += layout_.format == CBackupJob::kFormat7z ? ".7z" : ".zip";
    return path;
}

std::string CTargetMapping::ArchiveMemberName(const CFileName& file) const {
    const size_t base = std::min(ArchiveBaseDir(file).size(), file.Path().size());
    return file.Path().substr(base);
}

std::string ToLongPath(std::string_view path, PathStyle style) {
    if (!style.driveLetters || path.starts_with("\\\\?\\"))
        return std::string(path);
    const char separator = style.separator;
    if (path.starts_with("\\\\")) {
        // The root is the server and share ("\\server\share\").
        const size_t server = path.find(separator, 2);
        const size_t share =
            server == std::string_view::npos ? server : path.find(separator, server + 1);
        const size_t root = share == std::string_view::npos ? path.size() : share + 1;
        return "\\\\?\\UNC" + WithoutDotLevels(path, root, separator).substr(1);
    }
    if (path.size() >= 3 && path[1] == ':' && path[2] == separator)
        return "\\\\?\\" + WithoutDotLevels(path, 3, separator);
    return "\\\\?\\" + std::string(path);
}

std::string CommonDirectoryOf(std::span<const std::string> includeDirectories, PathStyle style) {
    if (includeDirectories.empty())
        return {};
    // Not even the root shared gives nothing, so the shortest candidate is
    // the first directory's root.
    const size_t rootSize = CFileName(includeDirectories.front(), style).Root().size();
    if (rootSize == 0)
        return {};
    PathStyle exact = style;
    exact.caseSensitive = true;
    return HighestCommonDirectory(includeDirectories, exact, rootSize);
}

std::string CommonDirectoryOf(const CSortedStringArray& includeDirectories, PathStyle style) {
    return CommonDirectoryOf(
        std::span<const std::string>(includeDirectories.begin(), includeDirectories.end()), style);
}

}  // namespace vm
