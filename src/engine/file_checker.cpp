#include "engine/file_checker.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/file_name.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "engine/target_mapping.h"
#include "job/backup_job.h"
#include "platform/directory_chain.h"
#include "platform/error_codes.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/guid.h"

namespace vm {

namespace {

constexpr std::int64_t kTimeToleranceSeconds = 2;

// The start of the step that holds `ticks`.
std::int64_t FloorToStep(std::int64_t ticks, std::int64_t step) {
    const std::int64_t rest = ticks % step;
    return ticks - rest - (rest < 0 ? step : 0);
}

// -1, 0 or 1: the copy is older, as old as or newer than the source.
int CompareTimes(const CopyTime& copy, const ENTRY& source, const CompareRules& rules) {
    const std::int64_t step = std::max<std::int64_t>(copy.step, 1);
    const std::int64_t copyTicks = FloorToStep(copy.time.TickCount(copy.ticks), step);
    const std::int64_t sourceTicks = FloorToStep(source.Time.TickCount(source.TimeTicks), step);
    const std::int64_t tolerance =
        rules.ignoreTwoSeconds ? kTimeToleranceSeconds * kTicksPerSecond : 0;
    if (copyTicks < sourceTicks - tolerance)
        return -1;
    return copyTicks > sourceTicks + tolerance ? 1 : 0;
}

// The state of a copy from the answer of the query of its file.
std::int32_t StateOfCopy(const ENTRY& source, int queryError, const FileInfo& info,
                         std::int64_t timeStep, const CompareRules& rules) {
    // Anything but a file under the copy's name (a directory, a link) is no
    // copy; the copy then replaces it or fails visibly.
    if (queryError != 0 || info.type != EntryType::kFile)
        return target_state::kMissing;
    // The same conversion as the source scan's, so that equal file times
    // compare equal.
    CopyTime copy;
    copy.time.FromFileTime(info.lastWrite.seconds);
    copy.ticks = info.lastWrite.nanoseconds / kNanosecondsPerTick;
    copy.step = timeStep;
    return CompareWithCopy(source, copy, info.size, rules);
}

// The state of the copy of a symbolic link: up to date when it is a link
// with the same text. Times say nothing here: a link's text can change
// without its time, and a copy's time is its own.
std::int32_t StateOfLinkCopy(const ENTRY& source, int queryError, const FileInfo& info,
                             const std::string& copyText) {
    if (queryError != 0)
        return target_state::kMissing;
    if (info.type != EntryType::kSymlink)
        return target_state::kDifferent;
    std::string text;
    if (ReadSymlink(ToLongPath(source.Path.Str()), text) != 0 || text != copyText)
        return target_state::kDifferent;
    return target_state::kUpToDate;
}

// Queries the copies directory by directory. The backup set is in path
// order, so the files of a directory follow each other: their target
// directory is mapped and opened once, and each query looks up one name.
// The directories are opened level by level from the target root, without
// following a link: a link where a directory of copies belongs holds none
// of them.
class CCopyQuery {
public:
    CCopyQuery(RunState& run, const CTargetMapping& mapping) : mapping_(mapping) {
        rootError_ =
            OpenTargetChain(run, targets_, ToLongPath(mapping.TargetRoot(), mapping.Style()));
    }

    // Makes `directory` (a source path up to its last separator) the one
    // whose files are queried next.
    void EnterDirectory(const std::string& directory) {
        const PathStyle style = mapping_.Style();
        sourceDirectory_ = directory;
        const std::optional<std::string> target =
            mapping_.MapFilesToTarget(CFileName(directory, style));
        byName_ = target.has_value();
        if (!byName_)
            return;
        targetDirectory_ = ToLongPath(*target, style);
        openError_ = rootError_ != 0 ? rootError_ : targets_.EnterPath(targetDirectory_, false);
        if (openError_ == err::kIsSymlink)
            openError_ = err::kFileNotFound;
    }

    // The answer of QueryFileInfo for the copy of the file `name` of the
    // current directory.
    int Query(std::string_view name, FileInfo& info) {
        if (!byName_ || name.empty())
            return QueryFileInfo(CopyPath(name), info);
        // Nothing is below a directory that is not there; one that may be
        // searched but not read still answers queries of its paths.
        if (IsNotFound(openError_))
            return openError_;
        if (openError_ != 0)
            return QueryFileInfo(CopyPath(name), info);
        return targets_.Current()->QueryInfo(name, info);
    }

    // The text of the copy of `name` that is a symbolic link; empty when
    // it cannot be read.
    std::string LinkText(std::string_view name) {
        std::string text;
        if (byName_ && openError_ == 0 && !name.empty())
            targets_.Current()->ReadLink(name, text);
        else
            ReadSymlink(CopyPath(name), text);
        return text;
    }

private:
    std::string CopyPath(std::string_view name) const {
        const PathStyle style = mapping_.Style();
        if (byName_)
            return targetDirectory_ + std::string(name);
        return ToLongPath(mapping_.MapToTarget(sourceDirectory_ + std::string(name)), style);
    }

    const CTargetMapping& mapping_;
    std::string sourceDirectory_;
    // Whether the copies are named as their sources in targetDirectory_.
    bool byName_ = false;
    std::string targetDirectory_;
    CDirectoryChain targets_;
    int rootError_ = 0;
    int openError_ = 0;
};

// The part of a path up to and with its last separator (the directory of a
// file path), as CFileName::RootAndDirectory has it.
std::string_view DirectoryPart(std::string_view path, PathStyle style) {
    const size_t separator = path.rfind(style.separator);
    return path.substr(0, separator == std::string_view::npos ? 0 : separator + 1);
}

}  // namespace

std::int64_t CopyTimeStepIn(const std::string& targetRoot) {
    // A hidden name of the form of a temporary copy: one a killed run
    // leaves behind is no backup content and goes with the next copy phase.
    const std::string name =
        ".time-step" + std::string(kTemporaryCopyMarker) + NewGuidText().substr(1, 6);
    std::int64_t nanoseconds = 0;
    if (targetRoot.empty() || MeasureTimeStep(targetRoot, name, nanoseconds) != 0)
        return kTicksPerSecond;
    return (nanoseconds + kNanosecondsPerTick - 1) / kNanosecondsPerTick;
}

CompareRules CompareRules::FromJob(const CBackupJob& job) {
    CompareRules rules;
    rules.ignoreTwoSeconds = job.ignoreTwoSeconds;
    rules.alsoCheckFileSize = job.alsoCheckFileSize;
    return rules;
}

std::int32_t CompareWithCopy(const ENTRY& source, const CopyTime& copyTime, std::int64_t copySize,
                             const CompareRules& rules) {
    const int order = CompareTimes(copyTime, source, rules);
    if (order < 0)
        return target_state::kOutdated;
    // An empty source is never "different" by size: a copy that is as old
    // holds everything the source has.
    if (order == 0 && rules.alsoCheckFileSize && copySize != source.Size && source.Size != 0)
        return target_state::kDifferent;
    return target_state::kUpToDate;
}

std::int32_t TargetStateOf(const ENTRY& source, const std::string& targetPath,
                           const CompareRules& rules, std::int64_t timeStep) {
    FileInfo info;
    const int error = QueryFileInfo(targetPath, info);
    if (source.Kind == EntryKind::kLink) {
        std::string text;
        if (error == 0 && info.type == EntryType::kSymlink)
            ReadSymlink(targetPath, text);
        return StateOfLinkCopy(source, error, info, text);
    }
    return StateOfCopy(source, error, info, timeStep, rules);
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
    const std::int64_t timeStep =
        stateOf ? 1 : CopyTimeStepIn(ToLongPath(mapping.TargetRoot(), style));
    CCopyQuery copies(run, mapping);
    std::string directory;
    bool entered = false;
    FileInfo info;
    // Room for the whole backup set at once: the list is never moved while
    // it grows, and the room no entry takes is never touched.
    run.copyList.Reserve(static_cast<size_t>(run.copyList.Size() + run.backupSet.Size()));
    for (std::ptrdiff_t i = 0; i < run.backupSet.Size(); ++i) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        ENTRY& entry = run.backupSet.At(i);
        const std::string_view entryDirectory = DirectoryPart(entry.Path, style);
        if (!entered || entryDirectory != directory) {
            directory.assign(entryDirectory);
            entered = true;
            run.UpdateCurrentDirectory(directory);
            if (!stateOf)
                copies.EnterDirectory(directory);
        }

        if (stateOf) {
            entry.State = stateOf(entry, CFileName(entry.Path.Str(), style));
        } else {
            const std::string_view name = std::string_view(entry.Path).substr(directory.size());
            const int error = copies.Query(name, info);
            if (entry.Kind == EntryKind::kLink) {
                const bool copyIsLink = error == 0 && info.type == EntryType::kSymlink;
                entry.State = StateOfLinkCopy(entry, error, info,
                                              copyIsLink ? copies.LinkText(name) : std::string());
            } else {
                entry.State = StateOfCopy(entry, error, info, timeStep, rules);
            }
        }

        if (entry.State != target_state::kUpToDate)
            AddToCopyList(run, entry);
    }
    run.UpdateStatistics([](RunStatistics& s) { s.checkComplete = true; });
}

}  // namespace vm
