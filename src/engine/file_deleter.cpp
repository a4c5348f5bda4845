#include "engine/file_deleter.h"

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run_state.h"
#include "engine/target_check.h"
#include "engine/target_scanner.h"
#include "platform/error_codes.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/open_directory.h"

namespace vm {

namespace {

// A second attempt after lifting the write protection, only when the first
// one was refused for it and the caller asked for force.
template <class Remove>
int RemoveForced(const std::string& path, bool force, Remove remove) {
    const int error = remove(path);
    if (error == 0 || !force || !IsAccessDenied(error))
        return error;
    FileInfo info;
    if (QueryFileInfo(path, info) != 0)
        return error;
    SetReadOnly(path, false);
    return remove(path);
}

// The directory that holds `path`; for a directory path (trailing
// separator) the one above it.
std::string ParentDirectory(const std::string& path, PathStyle style) {
    std::string_view view = path;
    if (!view.empty() && view.back() == style.separator)
        view.remove_suffix(1);
    const size_t at = view.rfind(style.separator);
    return at == std::string_view::npos ? std::string() : std::string(view.substr(0, at + 1));
}

// The same for the entry `name` of an open directory.
template <class Remove>
int RemoveForcedAt(const CDirectoryHandle& directory, std::string_view name, bool force,
                   Remove remove) {
    const int error = remove(directory, name);
    if (error == 0 || !force || !IsAccessDenied(error))
        return error;
    FileInfo info;
    if (directory.QueryInfo(name, info) != 0)
        return error;
    SetReadOnlyAt(directory, name, false);
    return remove(directory, name);
}

// The last level of a path (a directory path ends in the separator).
std::string_view LastLevel(std::string_view path, PathStyle style) {
    if (!path.empty() && path.back() == style.separator)
        path.remove_suffix(1);
    return path.substr(path.rfind(style.separator) + 1);
}

// Removes what interrupted copies left in the directory `name`, which is
// no content that could keep the directory.
void RemoveTemporaryCopiesIn(const CDirectoryHandle& parent, std::string_view name) {
    CDirectoryHandle directory;
    if (parent.OpenSub(name, directory) != 0)
        return;
    bool found = false;
    directory.ListNames([&found](std::string_view entry) {
        found = IsTemporaryCopyName(entry);
        return !found;
    });
    if (found)
        RemoveStaleTemporaryCopies(directory);
}

}  // namespace

int DeleteTargetFile(const std::string& path, bool force) {
    return RemoveForced(path, force, [](const std::string& p) { return RemoveFile(p); });
}

int RemoveTargetDirectory(const std::string& path, bool force) {
    return RemoveForced(path, force, [](const std::string& p) { return RemoveEmptyDirectory(p); });
}

CFileDeleter::CFileDeleter(RunState& run, PathStyle style, ArchiveMemberMarker markMember)
    : run_(run),
      style_(style),
      markMember_(std::move(markMember)),
      mapping_(TargetLayout::FromJob(run.job), run.targetRoot, run.commonDirectory.Path(), style),
      cursor_(style, run.targetIdentity) {}

void CFileDeleter::Delete() {
    // The target may have changed while the list waited for its
    // confirmation.
    TargetUnchanged(run_);
    CountDeleteList();
    DeleteListedFiles();
    RemoveListedDirectories();
}

void CFileDeleter::CountDeleteList() {
    // The confirmation may have taken entries out of the list.
    const std::int32_t count = static_cast<std::int32_t>(run_.deleteList.Size());
    run_.UpdateStatistics([count](RunStatistics& s) {
        s.filesToDelete = count;
        s.bytesToDelete = 0;
    });
    for (const ENTRY& entry : run_.deleteList)
        run_.UpdateStatistics([&entry](RunStatistics& s) { s.bytesToDelete += entry.Size; });
    run_.PostStatistics();
}

void CFileDeleter::DeleteListedFiles() {
    const bool force = run_.job.cleanupWriteProtected;
    checkedDirectory_.clear();
    for (std::ptrdiff_t i = run_.deleteList.Size() - 1; i >= 0; --i) {
        if (MustStop())
            return;
        ENTRY entry = run_.deleteList[i];
        const std::string path = entry.Path.Str();
        run_.UpdateCurrentDirectory(ParentDirectory(path, style_));
        if (entry.Packer == nullptr) {
            entry.Result = CheckTargetPath(path);
            if (entry.Result == 0 && SourceReappeared(entry)) {
                // Kept, and no failure of the run.
                entry.Result = err::kFileExists;
                run_.deleteList.Set(i, std::move(entry));
                ReportFileProcessed();
                continue;
            }
            if (entry.Result == 0) {
                entry.Result = RemoveForcedAt(cursor_.Directory(), LastLevel(path, style_), force,
                                              RemoveFileAt);
            }
            if (entry.Result == 0) {
                run_.UpdateStatistics([&entry](RunStatistics& s) {
                    ++s.deletedFiles;
                    s.deletedBytes += entry.Size;
                });
            } else {
                run_.SetErrorResult();
            }
            run_.deleteList.Set(i, std::move(entry));
        } else {
            // An archive member is deleted by its archive's packer in one
            // operation per archive, after this loop; here it is marked.
            if (markMember_)
                markMember_(entry);
        }
        ReportFileProcessed();
    }
}

void CFileDeleter::RemoveListedDirectories() {
    const bool force = run_.job.cleanupWriteProtected;
    // In a compressed job the archives' own step follows, which needs every
    // directory entry finished.
    const bool mayLeave = !run_.job.compressionEnable;
    checkedDirectory_.clear();
    for (std::ptrdiff_t i = run_.dirDeleteList.Size() - 1; i >= 0; --i) {
        if (mayLeave && MustStop())
            return;
        ENTRY entry = run_.dirDeleteList[i];
        const std::string path = entry.Path.Str();
        entry.Result = CheckTargetPath(path);
        if (entry.Result == 0) {
            const CDirectoryHandle& parent = cursor_.Directory();
            const std::string_view name = LastLevel(path, style_);
            RemoveTemporaryCopiesIn(parent, name);
            entry.Result = RemoveForcedAt(parent, name, force, RemoveEmptyDirectoryAt);
        }
        // A directory that stays (it may hold files the user kept) does not
        // make the run fail.
        run_.dirDeleteList.Set(i, std::move(entry));
    }
}

int CFileDeleter::CheckTargetPath(const std::string& path) {
    // Nothing is deleted from a target that is no longer the one checked.
    if (run_.TargetLost())
        return err::kDirectoryReplaced;
    const std::string& root = run_.targetRoot;
    if (root.empty() || path.size() <= root.size() || !PathStartsWith(path, root, style_))
        return err::kInvalidName;
    // Every level below the root must be a name.
    for (size_t begin = root.size(); begin < path.size();) {
        size_t end = path.find(style_.separator, begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view level = std::string_view(path).substr(begin, end - begin);
        if (level.empty() || level == "." || level == "..")
            return err::kInvalidName;
        begin = end + 1;
    }
    const std::string directory = ParentDirectory(path, style_);
    if (directory == checkedDirectory_)
        return 0;
    // Level by level from the root, never through a link, reusing the
    // levels the previous entry's directory shares; the last level is the
    // entry itself, which the deletion does not follow.
    checkedDirectory_.clear();
    if (const int error = NoteTargetError(run_, cursor_.MoveTo(root, directory)); error != 0) {
        // A level that is a link or no directory at all.
        return error == err::kIsSymlink || error == err::kNotDirectory ? err::kInvalidName : error;
    }
    checkedDirectory_ = directory;
    return 0;
}

bool CFileDeleter::SourceReappeared(const ENTRY& entry) const {
    if (entry.State != source_state::kMissing)
        return false;
    const std::optional<std::string> source = mapping_.MapToSource(entry.Path.Str());
    FileInfo info;
    return source && QueryFileInfo(ToLongPath(*source, style_), info) == 0 &&
           info.type != EntryType::kDirectory;
}

void CFileDeleter::ReportFileProcessed() {
    const int percentage = run_.UpdateStatistics([](RunStatistics& s) {
        ++s.deleteProcessedFiles;
        return s.filesToDelete > 0
                   ? static_cast<int>(std::int64_t{s.deleteProcessedFiles} * 100 / s.filesToDelete)
                   : 100;
    });
    if (percentage > lastPercentage_) {
        lastPercentage_ = percentage;
        run_.PostProgress(percentage);
    }
}

bool CFileDeleter::MustStop() const {
    run_.WaitWhilePaused();
    return run_.IsStopped();
}

void DeleteFiles(RunState& run, const ArchiveMemberMarker& markMember) {
    CFileDeleter(run, PathStyle::Native(), markMember).Delete();
}

}  // namespace vm
