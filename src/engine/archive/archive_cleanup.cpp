/*
 * Finds and removes archive members whose sources have left the backup. In one cleanup mode,
 * KeepArchiveOutsideRun adds an archive the run did not list. ScanArchiveMembers walks each packer
 * in the run's archive list and appends to the delete list every member whose source is
 * unprotected, outside the backup set, on a drive that answers, and missing or unmatched.
 * MarkArchiveMember marks an entry's member in its packer; DeleteArchiveMembers deletes in each
 * packer that has deletions, relists it and settles each entry's result.
 */
#include "engine/archive/archive_cleanup.h"

#include <memory>
#include <optional>
#include <unordered_set>

#include "engine/archive/archive_list.h"
#include "engine/archive/file_packer.h"
#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "engine/target_scanner.h"
#include "job/backup_job.h"
#include "platform/error_codes.h"
#include "platform/file_system.h"

namespace vm {

namespace {

// The source state of a member whose source is not in the backup set, or
// nothing when the member stays.
std::optional<std::int32_t> SourceStateOf(const RunState& run, const std::string& source) {
    FileInfo info;
    const int error = QueryFileInfo(source, info);
    // A source that no longer exists yields missing in every cleanup mode.
    if (IsNotFound(error))
        return source_state::kMissing;
    // Any other query error keeps the member; a source that still exists is proposed only in the
    // unmatched-files mode.
    if (error != 0 || run.job.cleanupFiles != CBackupJob::kCleanupUnmatchedFiles)
        return std::nullopt;
    return source_state::kNotInBackupSet;
}

bool DriveAnswers(const std::string& source, PathStyle style) {
    const std::string root = CFileName(source, style).Root();
    FileInfo info;
    // An empty root, as for a path without one, counts as a drive that does not answer.
    return !root.empty() && QueryFileInfo(root, info) == 0;
}

// The member name of a DeleteList entry: its path after the archive's
// directory.
std::string MemberNameOf(const ENTRY& entry) {
    const std::string directory = ArchiveDirectoryOf(*entry.Packer);
    // Empty unless the path lies inside the directory and is longer than it: directory D and path
    // D + "a/x.txt" give "a/x.txt".
    if (entry.Path.size() <= directory.size() || !PathStartsWith(entry.Path, directory))
        return {};
    return std::string(entry.Path.substr(directory.size()));
}

class CMemberScanner {
public:
    CMemberScanner(RunState& run, const CTargetMapping& mapping)
        : run_(run), mapping_(mapping), areas_(ProtectedTargetsOf(run, mapping)) {}

    void Scan() {
        for (const ENTRY& archive : run_.archiveList) {
            run_.WaitWhilePaused();
            if (run_.IsStopped())
                break;
            if (archive.Packer != nullptr)
                ScanArchive(*archive.Packer);
        }
        run_.deleteList.Sort();
    }

private:
    void ScanArchive(CFilePacker& packer) {
        const std::string directory = ArchiveDirectoryOf(packer);
        run_.UpdateCurrentDirectory(directory);
        for (size_t i = 0; i < packer.GetEntryCount(); ++i) {
            // Member names are relative to the archive's directory, so joining the two gives the
            // target path that the mapping turns back into a source.
            std::string path = directory + packer.GetEntryName(i);
            if (const std::optional<std::int32_t> state = StateOf(path)) {
                ENTRY entry;
                entry.Path = std::move(path);
                entry.Time = packer.GetEntryTime(i);
                entry.Size = static_cast<std::int64_t>(packer.GetEntrySize(i));
                entry.State = *state;
                entry.Packer = &packer;
                run_.UpdateStatistics([&entry](RunStatistics& s) {
                    ++s.filesToDelete;
                    s.bytesToDelete += entry.Size;
                });
                run_.deleteList.Append(std::move(entry));
            }
        }
    }

    std::optional<std::int32_t> StateOf(const std::string& path) const {
        if (areas_.Covers(path))
            return std::nullopt;
        const std::optional<std::string> source = mapping_.MapToSource(path);
        if (!source)
            return std::nullopt;
        const bool fromTarget = run_.job.cleanupDirectories == CBackupJob::kCleanupFromTarget;
        // Unless cleanup works from the target, only sources under an included directory of the
        // job are considered.
        if (!fromTarget && !run_.job.directories.HasIncludedAncestor(*source))
            return std::nullopt;
        // A source still in the backup set keeps its member, as does one whose drive does not
        // answer, so an unreachable source drive leaves the archive as it is.
        if (run_.backupSet.Find(*source) >= 0 || !DriveAnswers(*source, mapping_.Style()))
            return std::nullopt;
        return SourceStateOf(run_, *source);
    }

    RunState& run_;
    const CTargetMapping& mapping_;
    CProtectedTargets areas_;
};

}  // namespace

bool KeepArchiveOutsideRun(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine,
                           std::string_view directory, std::string_view name) {
    // Archives the run did not list are considered only in the deleted-files cleanup mode.
    if (run.job.cleanupFiles != CBackupJob::kCleanupDeletedFiles)
        return false;
    // Archives of the other format are left over from before the format
    // changed; the job's own archives have its extension.
    const std::string_view extension =
        mapping.Layout().format == CBackupJob::kFormat7z ? ".7z" : ".zip";
    std::string_view stem;
    // The stem is the name without the job's extension: "docs.7z" gives "docs". A bare extension
    // or another ending leaves it empty, and the archive is skipped.
    if (name.size() > extension.size() && name.ends_with(extension))
        stem = name.substr(0, name.size() - extension.size());
    std::string path = std::string(directory) + std::string(name);
    if (stem.empty() || run.archiveList.Find(path) >= 0)
        return false;
    // An archive holds the files of the source of its directory (under the
    // default name) or the tree of the source directory of its name; the
    // member names begin in the source of its directory either way.
    const std::optional<std::string> base = mapping.MapToSource(directory);
    if (!base)
        return false;
    std::string archived = *base;
    // Only a stem other than the job's archive name adds a subdirectory: base B and stem "docs"
    // give B + "docs" + separator.
    if (stem != mapping.Layout().archiveFilename)
        archived.append(stem).push_back(mapping.Style().separator);
    FileInfo info;
    // The archive is taken in only while that source still exists as a directory.
    if (QueryFileInfo(archived, info) != 0 || info.type != EntryType::kDirectory)
        return false;

    // Its members are judged like those of the run's archives.
    AddListedArchive(run, engine, std::move(path), *base);
    return true;
}

void ScanArchiveMembers(RunState& run, const CTargetMapping& mapping) {
    CMemberScanner(run, mapping).Scan();
}

void MarkArchiveMember(const ENTRY& entry) {
    if (entry.Packer == nullptr)
        return;
    const std::ptrdiff_t index = entry.Packer->FindEntry(MemberNameOf(entry));
    if (index != CFilePacker::kNotFound)
        entry.Packer->Mark(static_cast<size_t>(index));
}

void DeleteArchiveMembers(RunState& run) {
    // Archives whose new listing failed: what it holds is unknown.
    std::unordered_set<const CFilePacker*> unlisted;
    // First pass: each archive with deletions is rewritten and relisted. Second pass: each
    // delete-list entry is checked against the new listing.
    for (const ENTRY& archive : run.archiveList) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        CFilePacker* packer = archive.Packer;
        if (packer == nullptr || !packer->HasDeletions())
            continue;
        run.currentArchiveBasePath = ArchiveDirectoryOf(*packer);
        run.UpdateCurrentDirectory(run.currentArchiveBasePath);
        packer->DeleteEntries();
        // A failed relisting leaves the archive's contents unknown, so none of its members can
        // count as gone.
        if (packer->ListArchive() != 0)
            unlisted.insert(packer);
    }

    for (std::ptrdiff_t i = 0; i < run.deleteList.Size(); ++i) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        ENTRY entry = run.deleteList[i];
        if (entry.Packer == nullptr)
            continue;
        const CFilePacker& packer = *entry.Packer;
        // The result starts at success, so every entry of an archive without a deletion error
        // passes.
        entry.Result = 0;
        if (packer.GetDeleteResult() != 0) {
            const std::string name = MemberNameOf(entry);
            // Despite a deletion error, a member counts as deleted once the fresh listing no
            // longer holds it. Otherwise it takes its own delete result and the run is marked as
            // failed.
            const bool gone =
                !unlisted.contains(&packer) && packer.FindEntry(name) == CFilePacker::kNotFound;
            if (!gone) {
                entry.Result = packer.GetDeleteResultOf(name);
                run.SetErrorResult();
            }
        }
        if (entry.Result == 0) {
            run.UpdateStatistics([&entry](RunStatistics& s) {
                ++s.deletedFiles;
                s.deletedBytes += entry.Size;
            });
        }
        run.deleteList.Set(i, std::move(entry));
    }
}

}  // namespace vm
