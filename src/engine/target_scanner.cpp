#include "engine/target_scanner.h"

#include <algorithm>
#include <utility>

#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "platform/error_codes.h"
#include "platform/file_copy.h"
#include "platform/volumes.h"

namespace vm {

TextId SourceStateTextId(std::int32_t state) {
    switch (state) {
        case source_state::kExists:
            return TextId::kStateSourceExists;
        case source_state::kMissing:
            return TextId::kStateSourceMissing;
        case source_state::kNotInBackupSet:
            return TextId::kStateNotInBackupSet;
        default:
            return TextId{};
    }
}

// --- CProtectedTargets ------------------------------------------------------

CProtectedTargets::CProtectedTargets(PathStyle style) : style_(style) {}

void CProtectedTargets::Add(std::string path) {
    if (path.empty())
        return;
    const auto insert = [this](std::string area) {
        const auto at = std::lower_bound(areas_.begin(), areas_.end(), area,
                                         [this](const std::string& a, const std::string& b) {
                                             return ComparePaths(a, b, style_) < 0;
                                         });
        if (at == areas_.end() || !PathsEqual(*at, area, style_))
            areas_.insert(at, std::move(area));
    };
    if (path.back() != style_.separator)
        insert(path + style_.separator);
    insert(std::move(path));
}

bool CProtectedTargets::Holds(std::string_view path) const {
    return std::binary_search(
        areas_.begin(), areas_.end(), path,
        [this](std::string_view a, std::string_view b) { return ComparePaths(a, b, style_) < 0; });
}

bool CProtectedTargets::Covers(std::string_view path) const {
    if (areas_.empty())
        return false;
    if (Holds(path))
        return true;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == style_.separator && Holds(path.substr(0, i + 1)))
            return true;
    }
    return false;
}

bool CProtectedTargets::HasAreaBelow(std::string_view dir) const {
    // The paths that begin with `dir` follow each other from its place on.
    auto it = std::lower_bound(areas_.begin(), areas_.end(), dir,
                               [this](const std::string& a, std::string_view b) {
                                   return ComparePaths(a, b, style_) < 0;
                               });
    while (it != areas_.end() && PathsEqual(*it, dir, style_))
        ++it;
    return it != areas_.end() && PathStartsWith(*it, dir, style_);
}

namespace {

// In a compressed job, also the archive that holds the files of the source
// directory `sourceDir` itself, which a directory area of its copy does not
// cover when the directory level puts that archive higher up.
void AddArchiveArea(CProtectedTargets& areas, const CTargetMapping& mapping,
                    const std::string& sourceDir) {
    if (!mapping.Layout().compressionEnable)
        return;
    // Any name stands for the directory's own files.
    areas.Add(mapping.ArchivePath(CFileName(sourceDir + "_", mapping.Style())));
}

// Leaves the copy of the source path `source` alone, and its archives.
void Protect(CProtectedTargets& areas, const CTargetMapping& mapping, const std::string& source,
             TextId textId) {
    const std::string target = mapping.MapToTarget(CFileName(source, mapping.Style()));
    if (areas.Covers(target))
        return;
    areas.Add(target);
    AddArchiveArea(areas, mapping, source);
    areas.AddNote(FormatText(textId, target.c_str(), source.c_str()));
}

// Whether the layout gives `source` a copy of its own: in the layout below
// the common directory only the paths below it have one (the others map to
// the target root).
bool HasOwnCopy(const CTargetMapping& mapping, const std::string& source) {
    if (mapping.Layout().subdirectories != CBackupJob::kLayoutBelowCommonRoot)
        return true;
    return PathStartsWith(source, mapping.CommonDirectory().Path(), mapping.Style());
}

}  // namespace

CProtectedTargets ProtectedTargetsOf(const RunState& run, const CTargetMapping& mapping) {
    const PathStyle style = mapping.Style();
    CProtectedTargets areas(style);
    const std::vector<std::string> unmounted = UnmountedMountPoints();
    for (const std::string& include : run.job.directories.Includes()) {
        CDirectoryHandle handle;
        if (!UnmountedMountPointOf(include, unmounted).empty())
            Protect(areas, mapping, include, TextId::kCleanupSourceNotMounted);
        else if (handle.Open(include) != 0)
            Protect(areas, mapping, include, TextId::kCleanupSourceMissing);
    }
    // Drives not mounted on a directory inside the sources, and those whose
    // copies a cleanup from the target would meet.
    for (const std::string& mountPoint : unmounted) {
        if (!HasOwnCopy(mapping, mountPoint))
            continue;
        FileInfo info;
        const std::string target = mapping.MapToTarget(CFileName(mountPoint, style));
        if (QueryFileInfo(ToLongPath(target, style), info) == 0)
            Protect(areas, mapping, mountPoint, TextId::kCleanupSourceNotMounted);
    }
    for (const ENTRY& error : run.accessErrorList)
        Protect(areas, mapping, error.Path.Str(), TextId::kCleanupSourceUnreadable);
    return areas;
}

// --- CTargetScanner ---------------------------------------------------------

CTargetScanner::CTargetScanner(RunState& run, const CTargetMapping& mapping, TargetFileKeeper keep)
    : run_(run),
      mapping_(mapping),
      style_(mapping.Style()),
      protected_(style_),
      keep_(std::move(keep)) {}

void CTargetScanner::Scan() {
    protected_ = ProtectedTargetsOf(run_, mapping_);
    for (const std::string& note : protected_.Notes())
        run_.AddLogNote(note);
    for (const std::string& start : StartingPoints()) {
        if (MustStop())
            break;
        if (protected_.Covers(start))
            continue;
        CDirectoryHandle handle;
        if (OpenBelowTargetRoot(start, handle) != 0)
            continue;
        ScanDirectory(std::move(handle), start);
    }
    run_.deleteList.Sort();
    run_.dirDeleteList.Sort();
}

std::vector<std::string> CTargetScanner::StartingPoints() const {
    const bool fromTarget = run_.job.cleanupDirectories == CBackupJob::kCleanupFromTarget;
    std::vector<std::string> candidates;
    for (const std::string& include : run_.job.directories.Includes()) {
        const CFileName name(include, style_);
        candidates.push_back(fromTarget ? mapping_.TargetBaseDir(name)
                                        : mapping_.MapToTarget(name));
    }
    // A tree is scanned once: a starting point inside another one (or equal
    // to an earlier one) adds nothing but duplicate entries.
    std::vector<std::string> starts;
    for (size_t i = 0; i < candidates.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < candidates.size() && !inside; ++j) {
            if (i == j || !PathStartsWith(candidates[i], candidates[j], style_))
                continue;
            inside = candidates[i].size() > candidates[j].size() || j < i;
        }
        if (!inside)
            starts.push_back(candidates[i]);
    }
    return starts;
}

int CTargetScanner::OpenBelowTargetRoot(const std::string& dir, CDirectoryHandle& handle) const {
    const std::string& root = mapping_.TargetRoot();
    if (root.empty() || !PathStartsWith(dir, root, style_))
        return err::kInvalidName;
    if (const int error = handle.Open(root); error != 0)
        return error;
    if (!IsCheckedTarget(run_, handle))
        return err::kDirectoryReplaced;
    const std::string_view rest = std::string_view(dir).substr(root.size());
    size_t begin = 0;
    while (begin < rest.size()) {
        size_t end = rest.find(style_.separator, begin);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view level = rest.substr(begin, end - begin);
        begin = end + 1;
        if (level.empty())
            continue;
        if (level == "." || level == "..")
            return err::kInvalidName;
        CDirectoryHandle sub;
        if (const int error = handle.OpenSub(level, sub); error != 0)
            return error;
        handle = std::move(sub);
    }
    return 0;
}

bool CTargetScanner::ScanDirectory(CDirectoryHandle handle, const std::string& dir) {
    stack_.Reset(std::move(handle));
    path_ = dir;
    depth_ = 0;
    bool holdsKept = false;
    if (!PushFrame()) {
        stack_.Clear();
        return false;
    }
    while (depth_ > 0) {
        Frame& frame = frames_[depth_ - 1];
        bool stopped = false;
        if (frame.next < frame.order.size()) {
            stopped = MustStop();
            if (!stopped) {
                const ListedEntry* entry = frame.order[frame.next++];
                if (entry->type != EntryType::kDirectory) {
                    if (keep_ && keep_(path_, entry->name))
                        frame.holdsKept = true;
                    else
                        DecideFile(stack_.Top(), path_, source_, entry->name);
                    continue;
                }
                const std::size_t parentSize = path_.size();
                path_ += entry->name;
                const std::string_view name =
                    std::string_view(entry->name).substr(0, entry->name.size() - 1);
                if (protected_.Covers(path_) || stack_.Push(name) != 0) {
                    path_.resize(parentSize);
                } else if (!PushFrame()) {
                    stack_.Pop();
                    path_.resize(parentSize);
                }
                continue;
            }
        }
        // A stopped run decides about no directory it leaves. Otherwise a
        // directory is decided after its contents, as a kept file anywhere
        // below keeps it.
        const bool kept = frame.holdsKept;
        if (!stopped && !kept)
            DecideDirectory(path_, source_);
        --depth_;
        if (depth_ == 0) {
            holdsKept = kept;
            break;
        }
        Frame& parent = frames_[depth_ - 1];
        parent.holdsKept = parent.holdsKept || kept;
        path_.resize(parent.pathSize);
        source_.resize(parent.sourceSize);
        stack_.Pop();
    }
    stack_.Clear();
    return holdsKept;
}

bool CTargetScanner::PushFrame() {
    run_.UpdateCurrentDirectory(path_);
    std::optional<std::string> source = mapping_.MapToSource(path_);
    if (!source || !SourceDriveAnswers(*source))
        return false;
    if (depth_ == frames_.size())
        frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.next = 0;
    frame.pathSize = path_.size();
    frame.holdsKept = false;
    // The source of a sub-directory's path extends the source of its
    // parent's path by the same names, so the sources of the walk's
    // directories share one string, as their paths do.
    frame.sourceSize = source->size();
    source_ = std::move(*source);
    ListSorted(stack_.Top(), frame);
    return true;
}

void CTargetScanner::ListSorted(const CDirectoryHandle& handle, Frame& frame) const {
    // The listing's types suffice to walk the tree; only the copies that may
    // go are queried (DecideFile). A listing that fails part way still lets
    // the entries seen be judged.
    frame.entries.clear();
    frame.order.clear();
    handle.ListNamesAndTypes([&](std::string_view name, EntryType type) {
        ListedEntry& entry = frame.entries.emplace_back(ListedEntry{std::string(name), type});
        if (type == EntryType::kDirectory)
            entry.name += style_.separator;
        return true;
    });
    // Sorting pointers moves far less than sorting the entries.
    frame.order.reserve(frame.entries.size());
    for (const ListedEntry& entry : frame.entries)
        frame.order.push_back(&entry);
    SortByPath(
        frame.order, [](const ListedEntry* entry) -> const std::string& { return entry->name; },
        style_);
}

void CTargetScanner::DecideDirectory(const std::string& dir, const std::string& source) {
    // The target root is no copy of anything, and a directory that holds
    // protected copies must stay with them.
    if (PathsEqual(dir, mapping_.TargetRoot(), style_) || protected_.HasAreaBelow(dir))
        return;
    const std::optional<std::int32_t> state = StateOfSource(source, EntryType::kDirectory);
    if (!state || (*state == source_state::kNotInBackupSet && DirectoryBelongsToJob(dir, source)))
        return;
    ENTRY entry;
    entry.Path = dir;
    entry.State = *state;
    run_.dirDeleteList.Append(std::move(entry));
}

void CTargetScanner::DecideFile(const CDirectoryHandle& handle, const std::string& dir,
                                const std::string& source, std::string_view name) {
    // Leftovers of interrupted copies are no copies: the copy phase clears
    // them away, and so does the removal of their directory.
    if (IsTemporaryCopyName(name))
        return;
    filePath_.assign(dir).append(name);
    if (protected_.Covers(filePath_))
        return;
    // The source of a copy is the file of its name in the source of its
    // directory (what MapToSource gives for the copy's path).
    fileSource_.assign(source).append(name);
    if (FileBelongsToRun(filePath_, fileSource_))
        return;
    // A copy that cannot be queried (gone meanwhile, or in a directory that
    // may be read but not searched) is left alone.
    FileInfo info;
    if (handle.QueryInfo(name, info) != 0)
        return;
    if (const std::optional<std::int32_t> state = StateOfSource(fileSource_, info.type))
        AddFile(filePath_, info, *state);
}

bool CTargetScanner::DirectoryBelongsToJob(const std::string& dir,
                                           const std::string& source) const {
    if (run_.job.compressionEnable) {
        // A directory that is the base of archives belongs to the job when
        // the source scan met it or a folder below it, any other when an
        // archive of the run lies below it.
        const PathStyle style = mapping_.Style();
        if (!PathsEqual(mapping_.ArchiveBaseDir(CFileName(source, style)), source, style))
            return run_.archiveList.FindPrefix(dir) >= 0;
    }
    return run_.folderList.FindPrefix(source) >= 0;
}

bool CTargetScanner::FileBelongsToRun(const std::string& path, const std::string& source) {
    // In a compressed job the run's own files are its archives.
    if (run_.job.compressionEnable)
        return run_.archiveList.Find(path) >= 0;
    const std::ptrdiff_t found = run_.backupSet.FindFrom(backupSetHint_, source);
    backupSetHint_ = found >= 0 ? found + 1 : ~found;
    return found >= 0;
}

std::optional<std::int32_t> CTargetScanner::StateOfSource(const std::string& source,
                                                          EntryType copyType) const {
    FileInfo info;
    const int error = QuerySource(source, info);
    if (IsNotFound(error) || (error == 0 && IsOtherKind(source, info.type, copyType)))
        return source_state::kMissing;
    if (error != 0 || run_.job.cleanupFiles != CBackupJob::kCleanupUnmatchedFiles)
        return std::nullopt;
    return source_state::kNotInBackupSet;
}

int CTargetScanner::QuerySource(const std::string& source, FileInfo& info) const {
    // Walking a long path costs as much as it is deep, and the sources of a
    // deep tree's copies come one after the other: from the directory held
    // open for the one before, each costs one step.
    constexpr std::size_t kLongSource = 1024;
    if (source.size() < kLongSource)
        return QueryFileInfo(source, info);
    std::string_view path = source;
    while (path.size() > 1 && path.back() == style_.separator)
        path.remove_suffix(1);
    const std::size_t cut = path.rfind(style_.separator);
    const std::string root = CFileName(source, style_).Root();
    if (cut == std::string_view::npos || root.empty() || cut + 1 < root.size())
        return QueryFileInfo(source, info);
    const int error = sourceCursor_.MoveTo(root, path.substr(0, cut + 1));
    if (error == err::kFileNotFound)
        return error;
    // A level that is a link (which the path would pass through) or no
    // directory: the path tells.
    if (error != 0)
        return QueryFileInfo(source, info);
    return sourceCursor_.Directory().QueryInfo(path.substr(cut + 1), info);
}

bool CTargetScanner::IsOtherKind(const std::string& source, EntryType sourceType,
                                 EntryType copyType) const {
    // A directory that became a link is backed up as a link now, which its
    // old copy would keep out; an include directory (or one above it) that
    // is a link is followed, and its copy is a directory.
    if (copyType == EntryType::kDirectory && sourceType == EntryType::kSymlink)
        return !LeadsToInclude(source);
    // In compressed jobs the target's files are archives, which stand for
    // directories.
    if (copyType == EntryType::kDirectory)
        return sourceType == EntryType::kFile;
    return copyType == EntryType::kFile && sourceType == EntryType::kDirectory &&
           !run_.job.compressionEnable;
}

bool CTargetScanner::LeadsToInclude(const std::string& dir) const {
    const CSortedStringArray& includes = run_.job.directories.Includes();
    return std::any_of(includes.begin(), includes.end(), [&](const std::string& include) {
        return PathStartsWith(include, dir, style_) ||
               PathsEqual(include, dir + style_.separator, style_);
    });
}

bool CTargetScanner::SourceDriveAnswers(const std::string& source) const {
    const std::string root = CFileName(source, style_).Root();
    FileInfo info;
    return !root.empty() && QueryFileInfo(root, info) == 0;
}

void CTargetScanner::AddFile(std::string path, const FileInfo& info, std::int32_t state) {
    ENTRY entry;
    entry.Path = std::move(path);
    entry.Time.FromFileTime(info.lastWrite.seconds);
    entry.Size = info.size;
    entry.State = state;
    run_.deleteList.Append(std::move(entry));
    run_.UpdateStatistics([&info](RunStatistics& s) {
        ++s.filesToDelete;
        s.bytesToDelete += info.size;
    });
}

bool CTargetScanner::MustStop() const {
    run_.WaitWhilePaused();
    return run_.IsStopped();
}

void ScanTarget(RunState& run, const CTargetMapping& mapping, const TargetFileKeeper& keep) {
    CTargetScanner(run, mapping, keep).Scan();
}

}  // namespace vm
