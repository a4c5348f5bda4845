#include "engine/file_checker.h"

#include <utility>

#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "job/backup_job.h"
#include "job/date_time_span.h"
#include "platform/error_codes.h"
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

// The state of a copy from the answer of the query of its file.
std::int32_t StateOfCopy(const ENTRY& source, int queryError, const FileInfo& info,
                         const CompareRules& rules) {
    // Anything but a file under the copy's name (a directory, a link) is no
    // copy; the copy then replaces it or fails visibly.
    if (queryError != 0 || info.type != EntryType::kFile)
        return target_state::kMissing;
    // The same conversion as the source scan's, so that equal file times
    // compare equal.
    CDateTime copyTime;
    copyTime.FromFileTime(info.lastWrite.seconds);
    return CompareWithCopy(source, copyTime, info.size, rules);
}

// Queries the copies through their directory, held open while its files
// follow each other (the backup set is in path order): each query looks up
// one name instead of walking the whole path again.
class CCopyQuery {
public:
    explicit CCopyQuery(PathStyle style) : style_(style) {}

    // The same answer as QueryFileInfo(path, info).
    int Query(const std::string& path, FileInfo& info) {
        const size_t separator = path.rfind(style_.separator);
        if (separator == std::string::npos || separator + 1 == path.size())
            return QueryFileInfo(path, info);
        const std::string_view directory(path.data(), separator + 1);
        if (directory != directory_) {
            directory_.assign(directory);
            openError_ = handle_.Open(directory_);
        }
        // Nothing is below a directory that is not there; one that may be
        // searched but not read still answers queries of its paths.
        if (IsNotFound(openError_))
            return openError_;
        if (openError_ != 0)
            return QueryFileInfo(path, info);
        return handle_.QueryInfo(std::string_view(path).substr(separator + 1), info);
    }

private:
    PathStyle style_;
    std::string directory_;
    CDirectoryHandle handle_;
    int openError_ = 0;
};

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
    const int error = QueryFileInfo(targetPath, info);
    return StateOfCopy(source, error, info, rules);
}

void AddToCopyList(RunState& run, const ENTRY& entry) {
    run.copyList.InsertOrReplace(entry);
    run.UpdateStatistics([&entry](RunStatistics& s) {
        ++s.filesToCopy;
        s.bytesToCopy += entry.Size;
    });
}

void CheckFiles(RunState& run, const CTargetMapping& mapping, const TargetStateFunction& stateOf) {
    const CompareRules rules = CompareRules::FromJob(run.job);
    const PathStyle style = mapping.Style();
    CCopyQuery copies(style);
    FileInfo info;
    // Room for the whole backup set at once: the list is never moved while
    // it grows, and the room no entry takes is never touched.
    run.copyList.Reserve(static_cast<size_t>(run.copyList.Size() + run.backupSet.Size()));
    for (std::ptrdiff_t i = 0; i < run.backupSet.Size(); ++i) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        ENTRY entry = run.backupSet[i];
        const CFileName source(entry.Path, style);
        run.UpdateCurrentDirectory(source.RootAndDirectory());

        if (stateOf) {
            entry.State = stateOf(entry, source);
        } else {
            const std::string target = ToLongPath(mapping.MapToTarget(source), style);
            entry.State = StateOfCopy(entry, copies.Query(target, info), info, rules);
        }

        if (entry.State != target_state::kUpToDate)
            AddToCopyList(run, entry);
        run.backupSet.Set(i, std::move(entry));
    }
    run.UpdateStatistics([](RunStatistics& s) { s.checkComplete = true; });
}

}  // namespace vm
