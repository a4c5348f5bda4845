#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/file_array.h"
#include "job/date_time.h"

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
    // A copy within 2 seconds of its source counts as equally old: file
    // systems that keep times in 2-second steps round them.
    bool ignoreTwoSeconds = false;
    // Equally old copies must also have the source's size.
    bool alsoCheckFileSize = false;

    static CompareRules FromJob(const CBackupJob& job);
};

// The state of an existing copy with this time and size. Times are local
// times in whole seconds. A copy as new as its source or newer is up to
// date; with equal times and `alsoCheckFileSize` a different size makes it
// "different", unless the source is empty.
std::int32_t CompareWithCopy(const ENTRY& source, const CDateTime& copyTime, std::int64_t copySize,
                             const CompareRules& rules);

// The state of the copy at `targetPath`, from one query of the file there.
// The copy of a symbolic link is compared by its link text instead: it is up
// to date when it is a link with the source's text, missing when there is
// nothing, and different otherwise.
std::int32_t TargetStateOf(const ENTRY& source, const std::string& targetPath,
                           const CompareRules& rules);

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
