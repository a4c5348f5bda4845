#include "engine/archive/archive_copier.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "engine/archive/archive_list.h"
#include "engine/archive/file_packer.h"
#include "engine/file_copier.h"
#include "engine/run_state.h"

namespace vm {

namespace {

// Gives each queued file its result and counts it; returns the number of
// files handed to the archive.
std::int32_t RecordResults(RunState& run, const CFilePacker& packer) {
    std::int32_t files = 0;
    for (const std::string& name : packer.GetAddList()) {
        ++files;
        const std::ptrdiff_t index = run.copyList.Find(packer.GetBaseDirectory() + name);
        if (index < 0)
            continue;
        ENTRY entry = run.copyList[index];
        entry.Result = packer.GetAddResultOf(name);
        if (entry.Result == 0) {
            run.UpdateStatistics([&entry](RunStatistics& s) {
                ++s.copiedFiles;
                s.copiedBytes += entry.Size;
            });
        } else {
            run.SetErrorResult();
        }
        run.copyList.Set(index, std::move(entry));
    }
    return files;
}

// Tells in the log that an archive that did not open with the job's
// password was written anew, and what of it could not be kept: members
// whose files are not packed now cannot be carried over without the old
// password.
void NoteRebuild(RunState& run, const CFilePacker& packer,
                 const std::vector<std::string>& oldMembers) {
    const std::string& archive = packer.GetArchivePath();
    run.AddLogNote(FormatText(TextId::kArchiveRebuilt, archive.c_str()));
    const auto left =
        std::count_if(oldMembers.begin(), oldMembers.end(), [&packer](const std::string& name) {
            return packer.FindEntry(name) == CFilePacker::kNotFound;
        });
    if (left > 0)
        run.AddLogNote(
            FormatText(TextId::kArchiveMembersLeft, static_cast<int>(left), archive.c_str()));
}

}  // namespace

void QueueCopyList(RunState& run) {
    for (const ENTRY& entry : run.copyList) {
        if (entry.Packer == nullptr)
            continue;
        const std::string name = MemberNameIn(*entry.Packer, entry.Path);
        if (!name.empty())
            entry.Packer->Queue(name, static_cast<std::uint64_t>(entry.Size));
    }
}

void PackArchive(RunState& run, CFilePacker& packer, const ArchiveSettings& settings,
                 std::int64_t bytesToCopy) {
    const auto byteTotal = static_cast<std::int64_t>(packer.GetByteTotal());
    run.currentArchiveBasePath = packer.GetBaseDirectory();
    run.UpdateStatistics([&](RunStatistics& s) {
        s.currentFileSize = byteTotal;
        s.currentFileShare = PercentOf(byteTotal, bytesToCopy);
    });
    if (!packer.NeedsUpdate(settings.format))
        return;

    run.UpdateCurrentDirectory(ArchiveDirectoryOf(packer));
    // An archive written anew holds only what is packed now.
    const bool rebuild = packer.NeedsRebuild();
    std::vector<std::string> oldMembers;
    for (size_t i = 0; rebuild && i < packer.GetEntryCount(); ++i)
        oldMembers.push_back(packer.GetEntryName(i));
    packer.AddFiles(settings.format, settings.level, settings.solid);
    const std::int32_t files = RecordResults(run, packer);
    // The new member list serves the cleanup; a stopped run has none.
    if (!run.IsStopped())
        packer.ListArchive();
    if (rebuild && !packer.NeedsRebuild())
        NoteRebuild(run, packer, oldMembers);

    const int percentage = run.UpdateStatistics([&](RunStatistics& s) {
        s.processedFiles += files;
        s.processedBytes += byteTotal;
        s.bytesCopiedInclCurrent = s.copiedBytes;
        s.bytesProcessedInclCurrent = s.processedBytes;
        if (bytesToCopy <= 0 || byteTotal <= 0)
            return -1;
        const int reached = PercentOf(s.processedBytes, bytesToCopy);
        if (reached <= s.lastPostedPercentage)
            return -1;
        s.lastPostedPercentage = reached;
        return reached;
    });
    if (percentage >= 0)
        run.PostProgress(percentage);
}

void PackCopyList(RunState& run) {
    const ArchiveSettings settings = ArchiveSettings::FromJob(run.job);
    const std::int64_t bytesToCopy = run.Statistics().bytesToCopy;
    QueueCopyList(run);
    for (const ENTRY& archive : run.archiveList) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        if (archive.Packer != nullptr)
            PackArchive(run, *archive.Packer, settings, bytesToCopy);
    }
}

}  // namespace vm
