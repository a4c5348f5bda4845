#pragma once

#include <functional>
#include <string>

#include "base/sorted_string_array.h"
#include "base/text_id.h"
#include "job/backup_job.h"

namespace vm {

// The references of a job that lead nowhere, in path order.
struct JobConsistencyErrors {
    CSortedStringArray invalidIncludes;
    CSortedStringArray invalidExcludes;

    bool empty() const { return invalidIncludes.empty() && invalidExcludes.empty(); }
};

// What the user is shown during a check; the GUI implements it with the
// Job Consistency Check dialog and a message box.
class IJobConsistencyPrompt {
public:
    virtual ~IJobConsistencyPrompt() = default;
    // "Job file has no errors!" (text TextId::kJobHasNoErrors) with the program's name
    // as caption and an information icon.
    virtual void ShowNoErrors() = 0;
    // Shows both lists; true when the user chose "Fix Errors", false for
    // "Ignore".
    virtual bool AskToFix(const JobConsistencyErrors& errors) = 0;
};

// Finds include and exclude directories that moved, were deleted or renamed
// (or lie on a drive that is not attached), and on request removes them from
// the job together with the per-directory filter records that no longer lie
// below an included directory.
class CJobConsistencyCheck {
public:
    enum Outcome { kNoErrors, kIgnored, kFixed };

    // True when the file system reports attributes for the path.
    using PathExists = std::function<bool(const std::string& path)>;
    static bool PathExistsOnDisk(const std::string& path);

    explicit CJobConsistencyCheck(PathExists exists = &PathExistsOnDisk);

    // Invalid include directories: those that do not exist. Invalid exclude
    // directories: those that do not exist or have no included ancestor.
    JobConsistencyErrors Find(const CBackupJob& job) const;

    // "Fix Errors": removes the invalid directories, then every per-directory
    // filter record without an included ancestor, and saves the job to
    // `jobFile` unless that is empty (a job never saved stays unsaved). The
    // result of the save is not reported.
    static void Fix(CBackupJob& job, const JobConsistencyErrors& errors,
                    const std::string& jobFile);

    // The whole check: with no errors, reports success only when asked to;
    // else asks the user and fixes on request.
    Outcome Run(CBackupJob& job, const std::string& jobFile, bool reportSuccess,
                IJobConsistencyPrompt& prompt) const;

private:
    PathExists exists_;
};

}  // namespace vm
