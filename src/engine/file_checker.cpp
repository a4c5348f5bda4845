#include "engine/file_checker.h"

#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "job/backup_job.h"
#include "job/date_time_span.h"
#include "platform/file_system.h"

namespace vm {

namespace {

constexpr std::int64_t kTimeToleranceSeconds = 2;

// -1, 0 or 1: the copy is older, as old as or newer than the source.
int CompareTimes(const CDateTime& copyTime, const CDateTime& sourceTime,
                 const CompareRules& rules) {
    if (rules.ignoreTwoSeconds)
        return copyTime.CompareWithin(sourceTime, CDateTimeSpan(kTimeToleranceSeconds));
    return copyTime.Compare(sourceTime);
}

}  // namespace

CompareRules CompareRules::FromJob(const CBackupJob& job) {
    CompareRules rules;
    rules.ignoreTwoSeconds = job.ignoreTwoSeconds;
    rules.alsoCheckFileSize = job.alsoCheckFileSize;
    return rules;
}

std::int32_t CompareWithCopy(const ENTRY& source, const CDateTime& copyTime, std::int64_t copySize,
                             const CompareRules& rules) {
    const int order = CompareTimes(copyTime, source.Time, rules);
    if (order < 0)
        return target_state::kOutdated;
    // An empty source is never "different" by size: a copy that is as old
    // holds everything the source has.
    if (order == 0 && rules.alsoCheckFileSize && copySize != source.Size && source.Size != 0)
        return target_state::kDifferent;
    return target_state::kUpToDate;
}

std::int32_t TargetStateOf(const ENTRY& source, const std::string& targetPath,
                           const CompareRules& rules) {
    FileInfo info;
    // Anything but a file under the copy's name (a directory, a link) is no
    // copy; the copy then replaces it or fails visibly.
    if (QueryFileInfo(targetPath, info) != 0 || info.type != EntryType::kFile)
        return target_state::kMissing;
    // The same conversion as the source scan's, so that equal file times
    // compare equal.
    CDateTime copyTime;
    copyTime.FromFileTime(info.lastWrite.seconds);
    return CompareWithCopy(source, copyTime, info.size, rules);
}

void AddToCopyList(RunState& run, const ENTRY& entry) {
    run.copyList.InsertOrReplace(entry);
    run.UpdateStatistics([&entry](RunStatistics& s) {
        ++s.filesToCopy;
        s.bytesToCopy += entry.Size;
    });
}

void CheckFiles(RunState& run, const CTargetMapping& mapping) {
    const CompareRules rules = CompareRules::FromJob(run.job);
    const PathStyle style = mapping.Style();
    for (std::ptrdiff_t i = 0; i < run.backupSet.Size(); ++i) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        ENTRY entry = run.backupSet[i];
        const CFileName source(entry.Path, style);
        run.UpdateCurrentDirectory(source.RootAndDirectory());

        // Plain jobs compare with the file copy. Compressed jobs are to
        // compare with the entry's member of its archive instead; that
        // branch belongs here, next to this one.
        entry.State = TargetStateOf(entry, ToLongPath(mapping.MapToTarget(source), style), rules);

        run.backupSet.Set(i, entry);
        if (entry.State != target_state::kUpToDate)
            AddToCopyList(run, entry);
    }
    run.UpdateStatistics([](RunStatistics& s) { s.checkComplete = true; });
}

}  // namespace vm
