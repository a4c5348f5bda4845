#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/date_time.h"
#include "engine/file_array.h"

namespace vm {

class CBackupJob;
class CFileName;
class CTargetMapping;
class RunState;

// Target states of the backup entries (BackupSet, CopyList), written to the
// logs as TargetState.
namespace target_state {
inline constexpr std::int32_t kUnknown = 0;    // "File state unknown"
inline constexpr std::int32_t kMissing = 1;    // "File does not exist"
inline constexpr std::int32_t kOutdated = 2;   // "File is outdated"
inline constexpr std::int32_t kDifferent = 3;  // "File is different"
inline constexpr std::int32_t kUpToDate = 4;   // "File is up to date"
}  // namespace target_state

// The job's rules for comparing a source file with its copy.
struct CompareRules {
    // A copy within 2 seconds of its source counts as equally old, on top
    // of the step its file system keeps times in: some file systems and
    // programs round times to 2-second steps where the step cannot be told.
    bool ignoreTwoSeconds = false;
    // Equally old copies must also have the source's size.
    bool alsoCheckFileSize = false;

    static CompareRules FromJob(const CBackupJob& job);
};

// A copy's last-write time, and the step in which the place that holds the
// copy keeps times: a copy carries its source's time only to that step, so
// both times are compared cut to it.
struct CopyTime {
    CDateTime time;          // local time
    std::int64_t ticks = 0;  // 100-ns ticks of its second
    // In 100-ns ticks: 1 for exact file times, kTicksPerSecond for whole
    // seconds, twice that for FAT and the DOS times of Zip archives.
    std::int64_t step = 1;
};

// The step of CopyTime for copies in the directory `targetRoot`, measured on
// its file system; whole seconds when it cannot be measured.
std::int64_t CopyTimeStepIn(const std::string& targetRoot);

// The state of an existing copy with this time and size. A copy as new as
// its source or newer is up to date; with equal times and
// `alsoCheckFileSize` a different size makes it "different", unless the
// source is empty.
std::int32_t CompareWithCopy(const ENTRY& source, const CopyTime& copyTime, std::int64_t copySize,
                             const CompareRules& rules);

// The state of the copy at `targetPath`, from one query of the file there,
// its time kept in steps of `timeStep` ticks. The copy of a symbolic link is
// compared by its link text instead: it is up to date when it is a link with
// the source's text, missing when there is nothing, and different otherwise.
std::int32_t TargetStateOf(const ENTRY& source, const std::string& targetPath,
                           const CompareRules& rules, std::int64_t timeStep = 1);

// Adds an entry that must be written to CopyList and counts it in
// FilesToCopy and BytesToCopy.
void AddToCopyList(RunState& run, const ENTRY& entry);

// The check phase: gives every BackupSet entry its target state, collects
// every entry that is not up to date into CopyList and counts it. Waits
// while paused and leaves when stopped; sets check-complete when it got
// through. (Status 222 is posted by the caller.)
//
// `stateOf` gives an entry's state in place of the comparison with its file
// copy: compressed jobs compare with archive members, and the entry gets
// its archive's packer there.
using TargetStateFunction = std::function<std::int32_t(ENTRY& entry, const CFileName& source)>;
void CheckFiles(RunState& run, const CTargetMapping& mapping,
                const TargetStateFunction& stateOf = {});

}  // namespace vm
