#include "engine/file_copier.h"

#include <optional>
#include <string_view>

#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "engine/target_mapping.h"
#include "job/backup_job.h"
#include "platform/directory_chain.h"
#include "platform/error_codes.h"
#include "platform/file_system.h"

namespace vm {

namespace {

// Walks CopyList for one copy phase and keeps the progress bookkeeping: the
// percentage is posted only when it changes, by the loop when it grows
// after a file, by the progress routine while a file is copied.
class CFileCopier {
public:
    CFileCopier(RunState& run, const CTargetMapping& mapping, const CopyListWriter& writeList)
        : run_(run), mapping_(mapping), writeList_(writeList) {}

    void Run();

private:
    void CountCopyList();
    void StartProgress();
    void CopyPlainFiles();
    void CopyEntry(std::ptrdiff_t index, CCopyBatch& batch);
    int AddCopy(const ENTRY& entry, const std::string& target, std::size_t tag, CCopyBatch& batch);
    void Commit(CCopyBatch& batch);
    void OnCommitted(std::size_t index, int result);
    void RecordFailedCommit(std::ptrdiff_t index, int result);
    CopyProgress OnProgress(std::int64_t totalSize, std::int64_t bytesCopied);
    void FinishProgress();
    void PostPercentage(int percentage);

    RunState& run_;
    const CTargetMapping& mapping_;
    const CopyListWriter& writeList_;
    // The target directories, opened level by level from the target root.
    CDirectoryChain targets_;
    int rootError_ = 0;  // of the target root, once it failed
    bool rootChecked_ = false;
    std::string enteredDirectory_;
    int enterError_ = err::kBadHandle;
    std::int64_t bytesToCopy_ = 0;
    int lastSent_ = -1;  // the percentage the window shows
};

void CFileCopier::Run() {
    PostPercentage(0);
    if (!run_.IsStopped())
        CreateTargetFolders(run_, mapping_);
    CountCopyList();
    StartProgress();
    if (writeList_)
        writeList_(run_);
    else
        CopyPlainFiles();
    FinishProgress();
}

void CFileCopier::CountCopyList() {
    // The confirmation list may have removed entries since the check.
    run_.UpdateStatistics([this](RunStatistics& s) {
        s.filesToCopy = static_cast<std::int32_t>(run_.copyList.Size());
        s.bytesToCopy = 0;
    });
    for (const ENTRY& entry : run_.copyList)
        run_.UpdateStatistics([&entry](RunStatistics& s) { s.bytesToCopy += entry.Size; });
    bytesToCopy_ = run_.Statistics().bytesToCopy;
}

void CFileCopier::StartProgress() {
    run_.UpdateStatistics([](RunStatistics& s) {
        s.copyStart = s.elapsedMs;
        s.lastPostedPercentage = 0;
        s.processedFiles = 0;
        s.processedBytes = 0;
    });
}

void CFileCopier::CopyPlainFiles() {
    rootError_ =
        OpenTargetChain(run_, targets_, ToLongPath(mapping_.TargetRoot(), mapping_.Style()));
    CCopyBatch::Limits limits;
    limits.directories = OpenDirectoryBudget();
    CCopyBatch batch(limits);
    for (std::ptrdiff_t i = 0; i < run_.copyList.Size(); ++i) {
        run_.WaitWhilePaused();
        if (run_.IsStopped())
            break;
        CopyEntry(i, batch);
        if (batch.Full())
            Commit(batch);
    }
    // Copies that are complete when a stop comes are kept.
    rootChecked_ = false;
    batch.Finish([this](std::size_t index, int result) { OnCommitted(index, result); });
}

void CFileCopier::Commit(CCopyBatch& batch) {
    rootChecked_ = false;
    batch.Commit([this](std::size_t index, int result) { OnCommitted(index, result); });
}

void CFileCopier::OnCommitted(std::size_t index, int result) {
    // A target unmounted meanwhile took the copies that were put into it
    // along: they are not in the target. The results of a commit come
    // together, so one look at the target serves them all.
    if (result == 0) {
        if (!rootChecked_) {
            rootError_ = targets_.CheckRoot();
            rootChecked_ = true;
            if (rootError_ != 0)
                TargetUnchanged(run_);
        }
        result = rootError_;
    }
    if (result != 0)
        RecordFailedCommit(static_cast<std::ptrdiff_t>(index), result);
}

void CFileCopier::RecordFailedCommit(std::ptrdiff_t index, int result) {
    ENTRY entry = run_.copyList[index];
    entry.Result = result;
    run_.SetErrorResult();
    run_.UpdateStatistics([&entry](RunStatistics& s) {
        --s.copiedFiles;
        s.copiedBytes -= entry.Size;
        s.bytesCopiedInclCurrent = s.copiedBytes;
    });
    run_.copyList.Set(index, std::move(entry));
}

void CFileCopier::CopyEntry(std::ptrdiff_t index, CCopyBatch& batch) {
    ENTRY entry = run_.copyList[index];
    const PathStyle style = mapping_.Style();
    const CFileName source(entry.Path.Str(), style);
    const std::string target = mapping_.MapToTarget(source);
    run_.UpdateCurrentDirectory(source.RootAndDirectory());
    run_.UpdateStatistics([&](RunStatistics& s) {
        s.currentFileSize = entry.Size;
        s.currentFileShare = PercentOf(entry.Size, bytesToCopy_);
    });

    const int result = AddCopy(entry, target, static_cast<std::size_t>(index), batch);
    entry.Result = result;
    if (result != 0)
        run_.SetErrorResult();

    const int percentage = run_.UpdateStatistics([&](RunStatistics& s) {
        if (result == 0) {
            ++s.copiedFiles;
            s.copiedBytes += entry.Size;
        }
        ++s.processedFiles;
        s.processedBytes += entry.Size;
        // A failed copy may have reported part of its bytes.
        s.bytesCopiedInclCurrent = s.copiedBytes;
        s.bytesProcessedInclCurrent = s.processedBytes;
        const int reached = PercentOf(s.processedBytes, bytesToCopy_);
        if (reached <= s.lastPostedPercentage)
            return -1;
        s.lastPostedPercentage = reached;
        return reached;
    });
    run_.copyList.Set(index, entry);
    if (percentage >= 0)
        PostPercentage(percentage);
}

// Writes the copy of `entry` into its directory below the target root,
// which is entered without following any symbolic link (a missing level is
// created, a link in its place replaced).
int CFileCopier::AddCopy(const ENTRY& entry, const std::string& target, std::size_t tag,
                         CCopyBatch& batch) {
    if (rootError_ != 0)
        return rootError_;
    const std::string copy = ToLongPath(target, mapping_.Style());
    const size_t separator = copy.rfind(mapping_.Style().separator);
    if (separator == std::string::npos || separator + 1 == copy.size())
        return err::kInvalidName;
    const std::string_view directory = std::string_view(copy).substr(0, separator + 1);
    const std::string_view name = std::string_view(copy).substr(separator + 1);
    if (directory != enteredDirectory_ || enterError_ != 0) {
        enteredDirectory_.assign(directory);
        enterError_ = targets_.EnterPath(directory, true);
        // The root's path may lead elsewhere now.
        if (enterError_ != 0)
            TargetUnchanged(run_);
    }
    if (enterError_ != 0)
        return enterError_;
    if (entry.Kind == EntryKind::kLink) {
        return batch.AddLink(ToLongPath(entry.Path, mapping_.Style()), targets_.Current(), name,
                             tag);
    }
    return AddBackupCopy(
        batch, tag, ToLongPath(entry.Path, mapping_.Style()), targets_.Current(), name,
        run_.job.allowDecryption,
        [this](std::int64_t total, std::int64_t copied) { return OnProgress(total, copied); });
}

// Runs inside the copy service. Besides the progress it is where a pause
// holds the copy and a stop cancels it.
CopyProgress CFileCopier::OnProgress(std::int64_t totalSize, std::int64_t bytesCopied) {
    const int percentage = run_.UpdateStatistics([&](RunStatistics& s) {
        s.bytesCopiedInclCurrent = s.copiedBytes + bytesCopied;
        s.bytesProcessedInclCurrent = s.processedBytes + bytesCopied;
        if (totalSize <= 0)
            return -1;
        return s.lastPostedPercentage +
               static_cast<int>(bytesCopied * s.currentFileShare / totalSize);
    });
    if (percentage >= 0)
        PostPercentage(percentage);
    run_.WaitWhilePaused();
    return run_.IsStopped() ? CopyProgress::kStop : CopyProgress::kContinue;
}

void CFileCopier::FinishProgress() {
    PostPercentage(100);
    run_.UpdateStatistics([](RunStatistics& s) { s.copyEnd = s.elapsedMs; });
}

void CFileCopier::PostPercentage(int percentage) {
    if (percentage == lastSent_)
        return;
    lastSent_ = percentage;
    run_.PostProgress(percentage);
}

// Removes what interrupted copies left in `target`, the copy of the source
// folder `source`. A source file may have a name of that form itself; its
// copy is backup content and stays, also when the job leaves the file out
// now (only the cleanup deletes copies).
void RemoveLeftoverCopies(const RunState& run, const std::string& source,
                          const CDirectoryHandle& target) {
    RemoveStaleTemporaryCopies(target, [&](std::string_view name) {
        const std::string path = source + std::string(name);
        FileInfo info;
        return run.backupSet.Find(path) >= 0 || !IsNotFound(QueryFileInfo(path, info));
    });
}

}  // namespace

int PercentOf(std::int64_t part, std::int64_t whole) {
    if (part == 0 || whole == 0)
        return 0;
    return static_cast<int>(part * 100 / whole);
}

int AddBackupCopy(CCopyBatch& batch, std::size_t tag, const std::string& source,
                  const SharedDirectory& directory, std::string_view name, bool allowDecryption,
                  const CopyProgressCallback& progress) {
    CopyOptions options;
    options.allowDecryption = allowDecryption;
    const int result = batch.Add(source, directory, name, tag, progress, options);
    FileInfo existing;
    if (!IsAccessDenied(result) || directory->QueryInfo(name, existing) != 0)
        return result;
    directory->SetReadOnly(name, false);
    options.allowDecryption = false;
    return batch.Add(source, directory, name, tag, progress, options);
}

void CreateTargetFolders(RunState& run, const CTargetMapping& mapping) {
    const PathStyle style = mapping.Style();
    // In path order, consecutive folders share all but their last levels,
    // which are all the chain opens anew.
    CDirectoryChain targets;
    if (OpenTargetChain(run, targets, ToLongPath(mapping.TargetRoot(), style)) != 0)
        return;
    for (const CFolderInfo& folder : run.folderList) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        const bool compressed = mapping.Layout().compressionEnable;
        // Compressed jobs need the directory that holds the folder's archive.
        const std::string target =
            compressed ? CFileName(mapping.ArchivePath(CFileName(folder.Path, style)), style)
                             .RootAndDirectory()
                       : mapping.MapToTarget(folder.Path);
        if (targets.EnterPath(ToLongPath(target, style), true) != 0) {
            if (!TargetUnchanged(run))
                return;
            continue;
        }
        if (compressed)
            continue;
        // Folders above the common directory share its copy, the target
        // root; the copies there are those of the common directory's files.
        if (const std::optional<std::string> source = mapping.MapToSource(target))
            RemoveLeftoverCopies(run, *source, *targets.Current());
    }
}

void CopyFiles(RunState& run, const CTargetMapping& mapping, const CopyListWriter& writeList) {
    CFileCopier(run, mapping, writeList).Run();
}

}  // namespace vm
