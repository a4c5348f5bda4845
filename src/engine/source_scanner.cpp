#include "engine/source_scanner.h"

#include <algorithm>
#include <utility>

#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/folder_info_reader.h"
#include "engine/run_state.h"
#include "platform/volumes.h"
#include "settings/settings.h"

namespace vm {

namespace {}  // namespace

ScanSettings ScanSettings::FromSettings(const CSettings& settings) {
    return ScanSettings{settings.ShowHiddenDir(), settings.ShowSystemDir(),
                        settings.ShowReparsePoints()};
}

CSourceScanner::CSourceScanner(RunState& run, const ScanSettings& settings, PathStyle style)
    : run_(run),
      settings_(settings),
      style_(style),
      selection_(run.job.filters, run.job.dirFilters, run.job.defaultIncludeFilters,
                 run.job.defaultExcludeFilters, style) {}

void CSourceScanner::Scan() {
    longestDirFilter_ = 0;
    for (const auto& [dir, filter] : run_.job.dirFilters)
        longestDirFilter_ = std::max(longestDirFilter_, dir.size());
    mountPoints_.clear();
    for (const MountedVolume& volume : ListMounts())
        mountPoints_.emplace(volume.mountPoint, volume.type != DriveType::kNone);

    for (const std::string& dir : run_.job.directories.Includes()) {
        if (MustStop())
            break;
        ScanIncludeDirectory(dir);
    }
    // Records were appended in the order met; one pass restores the order
    // (and costs nothing when they came in order, as within one tree).
    run_.backupSet.Sort();
    run_.folderList.Sort();

    if (!run_.IsStopped())
        run_.UpdateStatistics([](RunStatistics& s) { s.sourceScanComplete = true; });
    if (!run_.accessErrorList.Empty())
        run_.SetErrorResult();
}

void CSourceScanner::ScanIncludeDirectory(const std::string& dir) {
    RecordAncestors(dir);
    if (IsExcluded(dir))
        return;

    FileInfo info;
    const bool valid = QueryFileInfo(dir, info) == 0;
    // A drive root (the root or a mount point) is scanned whatever its
    // attributes.
    const bool isRoot = CFileName(dir, style_).DirectoryLevels() == 0 || mountPoints_.contains(dir);
    if (valid && !isRoot && IsSkippedByAttributes(info.attributes))
        return;
    // An include directory that is a link is followed whatever the
    // settings say: the user chose it. One that leads nowhere fails to
    // open below and counts as unreadable.
    const bool isLink = valid && info.type == EntryType::kSymlink;

    if (!valid) {
        CFolderInfo folder;
        folder.Path = dir;
        RecordFolder(std::move(folder));
    } else if (isLink) {
        // The folder the link leads to, whose contents are backed up: the
        // "." behind the link makes the queries pass through it.
        CFolderInfo folder = ReadFolderInfo(dir + ".");
        folder.Path = dir;
        RecordFolder(std::move(folder));
    } else {
        RecordFolder(FolderInfoOf(dir, info));
    }
    run_.UpdateCurrentDirectory(dir);

    CDirectoryHandle handle;
    if (const int error = handle.Open(dir); error != 0) {
        RecordAccessError(dir, error);
        return;
    }
    ScanTree(std::move(handle), dir, selection_.ForTopDirectory(dir));
}

// The folders above an include directory, so that the target's copies of
// them receive the source's attributes and times. Drive roots are left out.
void CSourceScanner::RecordAncestors(const std::string& dir) {
    std::vector<std::string> ancestors;
    CFileName name(dir, style_);
    while (name.ParentStep() && name.DirectoryLevels() > 0)
        ancestors.push_back(name.Path());
    // Outermost first, which is path order.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        RecordFolder(ReadFolderInfo(*it));
}

void CSourceScanner::ScanTree(CDirectoryHandle handle, const std::string& dir,
                              const FilterLists& lists) {
    stack_.Reset(std::move(handle));
    path_ = dir;
    depth_ = 0;
    PushFrame(lists);
    while (depth_ > 0) {
        Frame& frame = frames_[depth_ - 1];
        if (frame.next == frame.order.size() || MustStop()) {
            PopFrame();
            continue;
        }
        const DirEntry* entry = frame.order[frame.next++];
        if (entry->statError != 0) {
            RecordAccessError(path_ + entry->name, entry->statError);
        } else if (entry->info.type == EntryType::kDirectory) {
            CountAddedFiles();
            // `frame` moves when the frames grow; the entries do not.
            const FilterLists parentLists = frame.lists;
            EnterSubdirectory(*entry, parentLists);
        } else {
            AddFileIfSelected(path_, *entry, frame.lists);
        }
    }
    stack_.Clear();
}

void CSourceScanner::PushFrame(const FilterLists& lists) {
    if (depth_ == frames_.size())
        frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.entries.clear();
    frame.order.clear();
    frame.next = 0;
    frame.pathSize = path_.size();
    frame.lists = lists;
    if (const int error = ReadListing(stack_.Top(), frame.entries, frame.order); error != 0) {
        // Whatever was listed before the failure is still backed up, but the
        // directory counts as unreadable.
        RecordAccessError(path_, error);
    }
}

void CSourceScanner::PopFrame() {
    CountAddedFiles();
    --depth_;
    if (depth_ == 0)
        return;
    path_.resize(frames_[depth_ - 1].pathSize);
    // A directory that cannot be reopened lets none of its remaining
    // sub-directories be opened: each is recorded as unreadable.
    stack_.Pop();
}

int CSourceScanner::ReadListing(const CDirectoryHandle& handle, std::vector<DirEntry>& entries,
                                std::vector<const DirEntry*>& order) const {
    const int error = handle.List([&](const DirEntry& entry) {
        entries.push_back(entry);
        if (entry.info.type == EntryType::kDirectory)
            entries.back().name += style_.separator;
        return true;
    });
    // Sorting pointers moves far less than sorting the entries.
    order.reserve(entries.size());
    for (const DirEntry& entry : entries)
        order.push_back(&entry);
    SortByPath(
        order, [](const DirEntry* entry) -> const std::string& { return entry->name; }, style_);
    return error;
}

void CSourceScanner::EnterSubdirectory(const DirEntry& entry, const FilterLists& parentLists) {
    const std::size_t parentSize = path_.size();
    path_ += entry.name;
    if (IsExcluded(path_) || IsSkippedByAttributes(entry.info.attributes) ||
        IsSkippedMountPoint(path_)) {
        path_.resize(parentSize);
        return;
    }
    const std::string_view name = std::string_view(entry.name).substr(0, entry.name.size() - 1);
    if (const int error = stack_.Push(name); error != 0) {
        RecordFolder(FolderInfoOf(path_, entry.info));
        run_.UpdateCurrentDirectory(path_);
        RecordAccessError(path_, error);
        path_.resize(parentSize);
        return;
    }
    RecordFolder(FolderInfoOf(path_, entry.info, stack_.Top()));
    run_.UpdateCurrentDirectory(path_);
    // Only a directory's own path finds its filter choice, which a path
    // longer than every one of them cannot be: a deep tree is spared
    // hashing each of its long paths.
    PushFrame(path_.size() <= longestDirFilter_ ? selection_.ForSubDirectory(path_, parentLists)
                                                : parentLists);
}

void CSourceScanner::AddFileIfSelected(const std::string& dir, const DirEntry& entry,
                                       const FilterLists& lists) {
    const FileInfo& info = entry.info;
    CDateTime time;
    time.FromFileTime(info.lastWrite.seconds);
    if (!selection_.IsSelected(lists, entry.name, time, info.size, info.attributes))
        return;
    // Files, directories and symbolic links are backed up; a link is never
    // followed but copied as itself. A device, FIFO or socket has no content
    // a copy could hold: the log names it, and the run goes on without an
    // error, as it would for a file the filters leave out.
    if (info.type == EntryType::kOther) {
        run_.AddLogNote(FormatText(TextId::kSpecialFileLeftOut, (dir + entry.name).c_str()));
        return;
    }
    if (run_.sourceFileLeftOut && info.type == EntryType::kFile &&
        run_.sourceFileLeftOut(dir, entry.name))
        return;

    ENTRY file;
    file.Path = CSharedString::Join(dir, entry.name);
    file.Time = time;
    file.TimeTicks = static_cast<std::uint32_t>(info.lastWrite.nanoseconds / kNanosecondsPerTick);
    file.Size = info.size;
    file.Kind = info.type == EntryType::kSymlink ? EntryKind::kLink : EntryKind::kFile;
    run_.backupSet.Append(std::move(file));
    ++addedFiles_;
    addedBytes_ += info.size;
}

void CSourceScanner::CountAddedFiles() {
    if (addedFiles_ == 0)
        return;
    run_.UpdateStatistics([this](RunStatistics& s) {
        s.totalFiles += addedFiles_;
        s.totalBytes += addedBytes_;
    });
    addedFiles_ = 0;
    addedBytes_ = 0;
}

bool CSourceScanner::IsExcluded(std::string_view dir) const {
    return run_.job.directories.Excludes().Find(dir) >= 0;
}

bool CSourceScanner::IsSkippedMountPoint(const std::string& dir) const {
    const auto it = mountPoints_.find(dir);
    if (it == mountPoints_.end())
        return false;
    const bool isDrive = it->second;
    return !isDrive || !settings_.showReparsePoints;
}

bool CSourceScanner::IsSkippedByAttributes(std::uint32_t attributes) const {
    return ((attributes & attr::kHidden) != 0 && !settings_.showHiddenDir) ||
           ((attributes & attr::kSystem) != 0 && !settings_.showSystemDir);
}

bool CSourceScanner::MustStop() const {
    run_.WaitWhilePaused();
    return run_.IsStopped();
}

void CSourceScanner::RecordFolder(CFolderInfo folder) {
    run_.folderList.Append(std::move(folder));
}

void CSourceScanner::RecordAccessError(std::string path, int error) {
    ENTRY entry;
    entry.Path = std::move(path);
    entry.Result = error;
    run_.accessErrorList.InsertOrReplace(std::move(entry));
}

}  // namespace vm
