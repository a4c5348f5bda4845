/*
 * Resolves a job's target in a fixed order. The root is located through CTargetLocator, and the
 * job's paths are checked by CTargetSafety. A located root then gets its trailing separator and is
 * checked against the refused places and the remembered drive; only after that is it created and
 * probed. The common-directory and password checks follow, and each failure overwrites the code.
 * The overlap check runs last, between two directory-identity reads, and any TargetProblem found
 * overrides every earlier code and supplies the message and note.
 */
#include "engine/target_resolver.h"

#include <utility>

#include "engine/file_name.h"
#include "engine/run_result.h"
#include "engine/target_changed_message.h"
#include "engine/target_check.h"
#include "engine/target_drive_check.h"
#include "engine/target_drive_memory.h"
#include "engine/target_locator.h"
#include "engine/target_mapping.h"
#include "engine/target_safety.h"
#include "job/backup_job.h"
#include "platform/directory_identity.h"
#include "platform/file_system.h"
#include "platform/guid.h"
#include "platform/text_convert.h"
#include "platform/volumes.h"

namespace vm {

CTargetResolver::CTargetResolver(TargetEnvironment environment) : env_(std::move(environment)) {}

ResolvedTarget CTargetResolver::Resolve(const CBackupJob& job) const {
    ResolvedTarget result;
    result.targetRoot = TargetRootOf(job, result.resultCode);

    const CTargetSafety safety(env_.homeDirectory, env_.style);
    const CSortedStringArray& includes = job.directories.Includes();
    std::optional<TargetProblem> problem =
        safety.CheckPaths(includes, job.directories.Excludes(), result.targetRoot);
    if (result.resultCode == kResultNoError) {
        if (result.targetRoot.back() != env_.style.separator)
            result.targetRoot += env_.style.separator;
        if (!problem)
            problem = safety.CheckAllowed(result.targetRoot);
        if (!problem) {
            problem = CheckRememberedDrive(job.jobPath, result.targetRoot);
            // driveMissing is set only here, so it flags a refusal that came from the remembered
            // drive and not from the allowed-place check.
            result.driveMissing = problem.has_value();
        }
        // Nothing is created for a target that is refused.
        result.resultCode = problem ? problem->resultCode : CheckTargetDirectory(result.targetRoot);
    }

    if (job.subdirectories != CBackupJob::kLayoutDriveDirectory) {
        // Layouts without a drive directory place paths below the common directory; when the
        // includes share not even a root there is nothing to place them under.
        result.commonDirectory = CommonDirectoryOf(job.directories.Includes(), env_.style);
        if (result.commonDirectory.empty())
            result.resultCode = kResultTargetAmbiguous;
    }

    // Counted in code points, not bytes: 99 two-byte characters (198 bytes) still pass.
    if (job.compressionEnable && job.encryptArchive &&
        CountCharacters(job.archivePassword) > kMaxArchivePasswordLength) {
        result.resultCode = kResultPasswordTooLong;
    }

    // A drive that is not there has no root.
    if (result.resultCode == kResultTargetDriveNotFound)
        result.targetRoot.clear();
    // Reached only after CheckTargetDirectory succeeded, so the root exists for the identity reads
    // and the overlap check.
    if (!problem && result.resultCode == kResultNoError) {
        // The run takes the directory the checks passed for: the target
        // root before and after its overlap check, which decides on the
        // directory the path leads to at that moment.
        const std::string longRoot = ToLongPath(result.targetRoot, env_.style);
        DirectoryId after;
        // The identity read before CheckOverlap is the one returned. A failed read, a failed
        // second read or a different identity afterwards means the path led elsewhere during the
        // check, and the run is refused.
        const bool known = PathDirectoryIdentity(longRoot, result.identity) == 0;
        problem = safety.CheckOverlap(result.targetRoot, includes);
        if (!problem &&
            (!known || PathDirectoryIdentity(longRoot, after) != 0 || after != result.identity)) {
            const std::string message = TargetChangedMessage(result.targetRoot);
            problem = TargetProblem{kResultTargetChanged, message, message};
        }
    }
    if (problem) {
        result.resultCode = problem->resultCode;
        result.message = std::move(problem->message);
        result.note = std::move(problem->note);
    }
    return result;
}

std::string CTargetResolver::TargetRootOf(const CBackupJob& job, int& resultCode) const {
    DriveLookup lookup = DriveLookup::ForSystem();
    // The program's root and directory let the locator find a target on the program's own drive.
    lookup.programDirectory = CFileName(env_.programPath, env_.style).RootAndDirectory();
    LocatedTarget target =
        CTargetLocator(std::move(lookup), env_.drivesToIgnore, env_.expand, env_.style)
            .TargetRoot(job);
    // The code is written only on failure, so a caller's earlier value survives a successful
    // lookup.
    if (target.resultCode != kResultNoError)
        resultCode = target.resultCode;
    return std::move(target.root);
}

int CTargetResolver::CheckTargetDirectory(const std::string& targetRoot) const {
    // Creating the path would write onto the disk under the empty mount point, so this is reported
    // as a missing drive.
    if (!UnmountedMountPointOf(CanonicalPath(targetRoot), UnmountedMountPoints()).empty())
        return kResultTargetDriveNotFound;
    const std::string longPath = ToLongPath(targetRoot, env_.style);
    if (CreatePath(longPath) != 0)
        return kResultCantCreateTarget;
    // A name no one else uses, so the probe can never hit an existing file.
    if (WriteProbe(longPath, NewGuidText()) != 0)
        return kResultTargetWriteProtected;
    return kResultNoError;
}

std::optional<TargetProblem> CTargetResolver::CheckRememberedDrive(
    const std::string& jobPath, const std::string& targetRoot) const {
    const std::optional<VolumeIdentity> remembered =
        CTargetDriveMemory(env_.driveMemoryFile).Recall(jobPath);
    VolumeIdentity current;
    const std::string canonical = CanonicalPath(targetRoot);
    // With no remembered drive, or no readable current identity, there is nothing to compare and
    // the check passes.
    if (!remembered || !ReadVolumeIdentity(canonical, current))
        return std::nullopt;
    return CheckTargetDrive(canonical, *remembered, current, env_.style);
}

size_t CountCharacters(std::string_view utf8) {
    size_t count = 0;
    // Each pass counts one character while DecodeUtf8 moves pos past it; an empty text gives 0.
    for (size_t pos = 0; pos < utf8.size(); ++count)
        DecodeUtf8(utf8, pos);
    return count;
}

}  // namespace vm
