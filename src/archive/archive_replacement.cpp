/*
 * Carries out the crash-safe archive update by keeping hidden sibling names beside the archive:
 * either a recovery link or copy of the old archive, or a marker for a new one. BeginArchiveUpdate
 * recovers first, then creates one of these names and flushes the directory. FinishArchiveUpdate
 * flushes the finished archive and drops the names. RecoverArchive undoes an unfinished update.
 * ArchiveOfLeftover maps these names, and 7-Zip's temporary files, back to the archive's name.
 */
#include "archive/archive_replacement.h"

#include <algorithm>
#include <cctype>

#include "platform/file.h"
#include "platform/file_durability.h"
#include "platform/file_system.h"

namespace vm {

namespace {

constexpr std::string_view kRecoverySuffix = ".vmold";
constexpr std::string_view kNewMarkerSuffix = ".vmnew";
constexpr std::string_view kTemporarySuffix = ".tmp";
// The formats whose archives 7-Zip updates through a temporary file.
constexpr std::string_view kArchiveExtensions[] = {".zip", ".7z"};

struct Names {
    std::string directory;  // ending in '/', or empty
    std::string archive;
    std::string recovery;
    std::string newMarker;
};

// For "/b/a.zip" the directory is "/b/", the recovery name "/b/.a.zip.vmold" and the marker
// "/b/.a.zip.vmnew". A path without '/' gets an empty directory.
Names NamesOf(const std::string& archivePath) {
    const size_t slash = archivePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    Names names;
    names.directory = archivePath.substr(0, nameStart);
    names.archive = archivePath;
    const std::string hidden = names.directory + "." + archivePath.substr(nameStart);
    names.recovery = hidden + std::string(kRecoverySuffix);
    names.newMarker = hidden + std::string(kNewMarkerSuffix);
    return names;
}

bool Exists(const std::string& path) {
    FileInfo info;
    return QueryFileInfo(path, info) == 0;
}

void FlushDirectoryOf(const Names& names) {
    FlushDirectory(names.directory);
}

// 7-Zip takes the first free name of "A.tmp", "A.tmp1", "A.tmp2", ...
void RemoveTemporaryFiles(const std::string& archivePath) {
    const std::string first = archivePath + std::string(kTemporarySuffix);
    RemoveFile(first);
    // Removes A.tmp1, A.tmp2, ... until a removal fails, following 7-Zip's numbering, which takes
    // the first free name.
    for (int i = 1; RemoveFile(first + std::to_string(i)) == 0; ++i) {
    }
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsArchiveName(std::string_view name) {
    return std::any_of(
        std::begin(kArchiveExtensions), std::end(kArchiveExtensions),
        [name](std::string_view ext) { return name.size() > ext.size() && EndsWith(name, ext); });
}

}  // namespace

void RecoverArchive(const std::string& archivePath) {
    const Names names = NamesOf(archivePath);
    RemoveTemporaryFiles(archivePath);
    // The marker is handled first: when it exists, any archive present is an unflushed new one and
    // is removed.
    if (Exists(names.newMarker)) {
        RemoveFile(names.archive);
        RemoveFile(names.newMarker);
        FlushDirectoryOf(names);
    }
    if (Exists(names.recovery)) {
        // If both names are still one file, 7-Zip never replaced the archive, so only the extra
        // name goes. Otherwise the old archive is renamed back over whatever is there.
        if (IsSameFile(names.archive, names.recovery))
            RemoveFile(names.recovery);
        else
            RenamePath(names.recovery, names.archive);
        FlushDirectoryOf(names);
    }
}

void BeginArchiveUpdate(const std::string& archivePath) {
    RecoverArchive(archivePath);
    const Names names = NamesOf(archivePath);
    FileInfo info;
    if (QueryFileInfo(archivePath, info) == 0) {
        // Only a regular file gets a recovery name; an existing path of another type gets neither
        // a recovery name nor a marker.
        if (info.type == EntryType::kFile)
            LinkOrCopyFile(archivePath, names.recovery);
    } else {
        CFile marker;
        if (marker.OpenWrite(names.newMarker))
            marker.Close();
    }
    // The recovery name must be on the disk before 7-Zip removes the archive.
    FlushDirectoryOf(names);
}

void FinishArchiveUpdate(const std::string& archivePath) {
    const Names names = NamesOf(archivePath);
    RemoveTemporaryFiles(archivePath);
    // 7-Zip is no longer running: an archive it renamed into place is
    // complete.
    if (Exists(names.newMarker)) {
        if (Exists(archivePath)) {
            FlushFile(archivePath);
            FlushDirectoryOf(names);
        }
        RemoveFile(names.newMarker);
    }
    if (Exists(names.recovery)) {
        if (!Exists(archivePath)) {
            // No archive means 7-Zip removed the old one without renaming a new one in, so the old
            // one is put back.
            RenamePath(names.recovery, archivePath);
        } else {
            if (!IsSameFile(archivePath, names.recovery)) {
                FlushFile(archivePath);
                FlushDirectoryOf(names);
            }
            RemoveFile(names.recovery);
        }
    }
}

std::string ArchiveOfLeftover(std::string_view name) {
    if (name.starts_with('.')) {
        for (const std::string_view suffix : {kRecoverySuffix, kNewMarkerSuffix}) {
            if (EndsWith(name, suffix)) {
                // Strips the leading dot and the suffix, so ".a.zip.vmold" gives "a.zip".
                const std::string_view archive = name.substr(1, name.size() - 1 - suffix.size());
                if (IsArchiveName(archive))
                    return std::string(archive);
            }
        }
    }
    std::string_view rest = name;
    // Trailing digits are dropped first, so "a.zip.tmp12" and "a.zip.tmp" both reduce to
    // "a.zip.tmp".
    while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.back())) != 0)
        rest.remove_suffix(1);
    if (EndsWith(rest, kTemporarySuffix)) {
        const std::string_view archive = rest.substr(0, rest.size() - kTemporarySuffix.size());
        if (IsArchiveName(archive))
            return std::string(archive);
    }
    return {};
}

}  // namespace vm
