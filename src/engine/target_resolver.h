#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/target_safety.h"
#include "platform/directory_stack.h"
#include "platform/path_style.h"

namespace vm {

class CBackupJob;

// The longest archive password 7-Zip accepts, in characters.
inline constexpr size_t kMaxArchivePasswordLength = 99;

// What resolving a target needs besides the job.
struct TargetEnvironment {
    // The running program file; a target of type 2 lies on its drive.
    std::string programPath;
    // Drives the search by label skips (mount points separated by ';').
    std::string drivesToIgnore;
    // Replaces the placeholders of a job text; texts stay as they are when
    // not set.
    std::function<std::string(std::string_view)> expand;
    // The user's home directory, which is never a target; empty when
    // unknown.
    std::string homeDirectory;
    // The file that remembers the drive of each job's target
    // (CTargetDriveMemory); empty: no drive is remembered.
    std::string driveMemoryFile;
    PathStyle style = PathStyle::Native();
};

struct ResolvedTarget {
    // 0, or the run result code of the last failing check (2 to 7).
    int resultCode = 0;
    // As far as it could be determined; ends in the separator once the
    // path checks have been reached.
    std::string targetRoot;
    // The highest common directory of the include directories; only for
    // layouts without a drive directory.
    std::string commonDirectory;
    // For codes 8 to 10, and for a target that changed while it was
    // checked: what is wrong, naming the directories, for the user and in
    // one line for the log.
    std::string message;
    std::string note;
    // Code 3 because the drive the target was on at the job's last
    // successful run is missing (CheckTargetDrive); the message names it.
    bool driveMissing = false;
    // The target root the checks passed for (code 0): the same directory
    // before and after its overlap check.
    DirectoryId identity;
};

// Determines a run's target directory from the job, makes sure it exists
// and can be written to, and checks the settings that the target layout and
// the archives depend on. Checks run in a fixed order; every failing check
// sets its code, replacing an earlier one. The safety checks come last and
// win: a job whose paths are invalid (code 10), a target where no backup
// belongs (9, checked before anything is created) or one that overlaps a
// source directory (8).
class CTargetResolver {
public:
    explicit CTargetResolver(TargetEnvironment environment);

    ResolvedTarget Resolve(const CBackupJob& job) const;

private:
    // The target root named by the job's target type; sets the code on
    // failure.
    std::string TargetRootOf(const CBackupJob& job, int& resultCode) const;
    // Creates the target directory and writes a probe file into it. A
    // target below the mount point of a drive that is not mounted is
    // unreachable: it would fill the disk below the mount point.
    int CheckTargetDirectory(const std::string& targetRoot) const;
    // Result 3 when the drive the job's target was on at its last
    // successful run is missing and the target would lie on the drive below.
    std::optional<TargetProblem> CheckRememberedDrive(const std::string& jobPath,
                                                      const std::string& targetRoot) const;

    TargetEnvironment env_;
};

// Number of characters (code points) of a UTF-8 text.
size_t CountCharacters(std::string_view utf8);

}  // namespace vm
