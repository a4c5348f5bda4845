#include "engine/archive/archive_replacement.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/error_codes.h"
#include "platform/file.h"
#include "platform/file_durability.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {

namespace {

constexpr std::string_view kRecoverySuffix = ".vmold";
constexpr std::string_view kNewMarkerSuffix = ".vmnew";
constexpr std::string_view kTemporarySuffix = ".tmp";
// What a marker holds before the archive's name.
constexpr std::string_view kMarkerHeading = "Vaultmoor writes a new archive:\n";

// The formats whose archives 7-Zip updates through a temporary file, and
// how their files begin.
struct Format {
    std::string_view extension;
    std::array<std::string_view, 2> signatures;
};
constexpr Format kFormats[] = {
    {".zip", {std::string_view("PK\x03\x04", 4), std::string_view("PK\x05\x06", 4)}},
    {".7z", {std::string_view("7z\xBC\xAF\x27\x1C", 6), {}}},
};

struct Names {
    std::string directory;  // ending in the separator, or empty
    std::string archiveName;
    std::string archive;
    std::string recovery;
    std::string newMarker;
};

Names NamesOf(const std::string& archivePath) {
    const PathStyle style = PathStyle::Native();
    size_t nameStart = archivePath.size();
    while (nameStart > 0 && !style.IsSeparator(archivePath[nameStart - 1]))
        --nameStart;
    Names names;
    names.directory = archivePath.substr(0, nameStart);
    names.archiveName = archivePath.substr(nameStart);
    names.archive = archivePath;
    const std::string hidden = names.directory + "." + names.archiveName;
    names.recovery = hidden + std::string(kRecoverySuffix);
    names.newMarker = hidden + std::string(kNewMarkerSuffix);
    return names;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

const Format* FormatOf(std::string_view archiveName) {
    for (const Format& format : kFormats) {
        if (archiveName.size() > format.extension.size() && EndsWith(archiveName, format.extension))
            return &format;
    }
    return nullptr;
}

bool Exists(const std::string& path) {
    FileInfo info;
    return QueryFileInfo(path, info) == 0;
}

bool IsRegularFile(const std::string& path) {
    FileInfo info;
    return QueryFileInfo(path, info) == 0 && info.type == EntryType::kFile;
}

// The first bytes of a regular file, at most `size`.
std::string HeadOf(const std::string& path, size_t size) {
    if (!IsRegularFile(path))
        return {};
    CFile file;
    std::string head(size, '\0');
    if (!file.OpenRead(path))
        return {};
    const std::ptrdiff_t got = file.Read(head.data(), head.size());
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

std::string MarkerContent(const Names& names) {
    return std::string(kMarkerHeading) + names.archiveName + "\n";
}

bool IsMarker(const Names& names) {
    const std::string expected = MarkerContent(names);
    return HeadOf(names.newMarker, expected.size() + 1) == expected;
}

// Whether R begins as an archive of A's format does.
bool IsRecoveryCopy(const Names& names) {
    const Format* format = FormatOf(names.archiveName);
    if (format == nullptr)
        return false;
    const std::string head = HeadOf(names.recovery, 8);
    return std::any_of(format->signatures.begin(), format->signatures.end(),
                       [&head](std::string_view signature) {
                           return !signature.empty() && head.starts_with(signature);
                       });
}

void FlushDirectoryOf(const Names& names) {
    FlushDirectory(names.directory);
}

// 7-Zip takes the first free name of "A.tmp", "A.tmp1", "A.tmp2", ...;
// Begin too. Only regular files are its work.
std::string TemporaryName(const std::string& archivePath, int index) {
    std::string name = archivePath + std::string(kTemporarySuffix);
    return index == 0 ? name : name + std::to_string(index);
}

// A new archive written in A's place is itself written by 7-Zip through
// "A.tmp.tmp" and the like: `depth` 2 clears those too.
void RemoveTemporaryFiles(const std::string& archivePath, int depth = 2) {
    for (int i = 0;; ++i) {
        const std::string name = TemporaryName(archivePath, i);
        FileInfo info;
        // "A.tmp" may have gone while a later name stayed.
        if (QueryFileInfo(name, info) != 0) {
            if (i == 0)
                continue;
            return;
        }
        if (depth > 1)
            RemoveTemporaryFiles(name, depth - 1);
        if (info.type == EntryType::kFile)
            RemoveFile(name);
    }
}

std::string FreeTemporaryName(const std::string& archivePath) {
    for (int i = 0;; ++i) {
        std::string name = TemporaryName(archivePath, i);
        if (!Exists(name))
            return name;
    }
}

// Gives the archive its recovery name: under a temporary name first, so
// that a copy cut off half way is never taken for the old archive.
bool MakeRecoveryLink(const Names& names) {
    if (Exists(names.recovery))
        return false;
    const std::string temporary = FreeTemporaryName(names.archive);
    if (LinkOrCopyFile(names.archive, temporary) != 0)
        return false;
    if (Exists(names.recovery) || RenamePath(temporary, names.recovery) != 0) {
        RemoveFile(temporary);
        return false;
    }
    return true;
}

bool MakeMarker(const Names& names) {
    CFile marker;
    if (!marker.OpenCreateNew(names.newMarker))
        return false;
    // The marker's content must be on the disk with its name: an empty
    // file of that name is not taken for a marker.
    const bool written =
        marker.Write(MarkerContent(names)) && marker.Close() && FlushFile(names.newMarker) == 0;
    if (!written)
        RemoveFile(names.newMarker);
    return written;
}

bool IsArchiveName(std::string_view name) {
    return FormatOf(name) != nullptr;
}

}  // namespace

void RecoverArchive(const std::string& archivePath) {
    const Names names = NamesOf(archivePath);
    RemoveTemporaryFiles(archivePath);
    if (IsMarker(names)) {
        if (IsRegularFile(names.archive))
            RemoveFile(names.archive);
        RemoveFile(names.newMarker);
        FlushDirectoryOf(names);
    }
    if (IsRecoveryCopy(names)) {
        if (IsSameFile(names.archive, names.recovery))
            RemoveFile(names.recovery);
        else if (!Exists(names.archive) || IsRegularFile(names.archive))
            RenamePath(names.recovery, names.archive);
        FlushDirectoryOf(names);
    }
}

ArchiveUpdate BeginArchiveUpdate(const std::string& archivePath) {
    RecoverArchive(archivePath);
    const Names names = NamesOf(archivePath);
    ArchiveUpdate update;
    FileInfo info;
    if (QueryFileInfo(archivePath, info) == 0) {
        if (info.type == EntryType::kFile)
            update.recovery = MakeRecoveryLink(names);
    } else {
        update.marker = MakeMarker(names);
    }
    // The recovery name must be on the disk before 7-Zip removes the archive.
    FlushDirectoryOf(names);
    return update;
}

void FinishArchiveUpdate(const std::string& archivePath, const ArchiveUpdate& update) {
    const Names names = NamesOf(archivePath);
    RemoveTemporaryFiles(archivePath);
    // 7-Zip is no longer running: an archive it renamed into place is
    // complete.
    if (update.marker) {
        if (IsRegularFile(archivePath)) {
            FlushFile(archivePath);
            FlushDirectoryOf(names);
        }
        RemoveFile(names.newMarker);
    }
    if (update.recovery) {
        if (!Exists(archivePath)) {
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

std::string BeginArchiveRebuild(const std::string& archivePath) {
    RecoverArchive(archivePath);
    return FreeTemporaryName(archivePath);
}

int FinishArchiveRebuild(const std::string& archivePath, const std::string& newPath,
                         bool complete) {
    RemoveTemporaryFiles(newPath, 1);
    const Names names = NamesOf(archivePath);
    int error = 0;
    if (complete && IsRegularFile(newPath)) {
        error = FlushFile(newPath);
        if (error == 0 && Exists(archivePath) && !IsRegularFile(archivePath))
            error = err::kFileExists;
        if (error == 0)
            error = RenamePath(newPath, archivePath);
    } else if (complete) {
        error = err::kFileNotFound;
    }
    if (error != 0 || !complete)
        RemoveFile(newPath);
    FlushDirectoryOf(names);
    return error;
}

std::string ArchiveOfLeftover(std::string_view name) {
    if (name.starts_with('.')) {
        for (const std::string_view suffix : {kRecoverySuffix, kNewMarkerSuffix}) {
            if (EndsWith(name, suffix)) {
                const std::string_view archive = name.substr(1, name.size() - 1 - suffix.size());
                if (IsArchiveName(archive))
                    return std::string(archive);
            }
        }
    }
    // "A.tmp1", or "A.tmp.tmp2" of a new archive written in A's place.
    std::string_view rest = name;
    for (int depth = 0; depth < 2; ++depth) {
        while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.back())) != 0)
            rest.remove_suffix(1);
        if (!EndsWith(rest, kTemporarySuffix))
            return {};
        rest.remove_suffix(kTemporarySuffix.size());
        if (IsArchiveName(rest))
            return std::string(rest);
    }
    return {};
}

std::string ArchiveOfLeftoverFile(const std::string& directory, std::string_view name) {
    std::string archive = ArchiveOfLeftover(name);
    if (archive.empty())
        return {};
    const Names names = NamesOf(directory + archive);
    const std::string path = directory + std::string(name);
    const bool leftover = path == names.recovery    ? IsRecoveryCopy(names)
                          : path == names.newMarker ? IsMarker(names)
                                                    : IsRegularFile(path);
    return leftover ? archive : std::string();
}

}  // namespace vm
