/*
 * Checks a job's include and exclude directories against the file system and, on request, removes
 * the broken ones. Find collects the errors, Fix removes them along with the per-directory filter
 * records left without an included ancestor, and Run joins both steps around the user's answer.
 * The existence test is injectable, so Find can run without touching the disk.
 */
#include "job/job_consistency_check.h"

#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace vm {

bool CJobConsistencyCheck::PathExistsOnDisk(const std::string& path) {
    // An unreachable path (no permission, drive gone) yields no attributes
    // either, and counts as missing.
    FileInfo info;
    // A zero return from QueryFileInfo counts as success.
    return QueryFileInfo(path, info) == 0;
}

CJobConsistencyCheck::CJobConsistencyCheck(PathExists exists) : exists_(std::move(exists)) {}

JobConsistencyErrors CJobConsistencyCheck::Find(const CBackupJob& job) const {
    const CDirectoryList& dirs = job.directories;
    JobConsistencyErrors errors{CSortedStringArray::ForPaths(dirs.Style()),
                                CSortedStringArray::ForPaths(dirs.Style())};
    for (const std::string& dir : dirs.Includes()) {
        if (!exists_(dir))
            errors.invalidIncludes.Insert(dir, false);
    }
    for (const std::string& dir : dirs.Excludes()) {
        // HasIncludedAncestor also counts the path itself, so a directory that stands in both
        // lists is not flagged.
        if (!exists_(dir) || !dirs.HasIncludedAncestor(dir))
            errors.invalidExcludes.Insert(dir, false);
    }
    return errors;
}

void CJobConsistencyCheck::Fix(CBackupJob& job, const JobConsistencyErrors& errors,
                               const std::string& jobFile) {
    for (const std::string& dir : errors.invalidIncludes)
        job.directories.RemoveInclude(dir);
    for (const std::string& dir : errors.invalidExcludes)
        job.directories.RemoveExclude(dir);

    std::vector<std::string> orphans;
    // The orphan test runs after the removals, so records below a removed include directory are
    // dropped as well. They are collected first and removed afterwards, so the map is not changed
    // while it is being iterated.
    for (const auto& entry : job.dirFilters) {
        if (!job.directories.HasIncludedAncestor(entry.first))
            orphans.push_back(entry.first);
    }
    for (const std::string& dir : orphans)
        job.dirFilters.Remove(dir);

    if (!jobFile.empty())
        job.Save(jobFile, false);
}

CJobConsistencyCheck::Outcome CJobConsistencyCheck::Run(CBackupJob& job, const std::string& jobFile,
                                                        bool reportSuccess,
                                                        IJobConsistencyPrompt& prompt) const {
    const JobConsistencyErrors errors = Find(job);
    if (errors.empty()) {
        if (reportSuccess)
            prompt.ShowNoErrors();
        return kNoErrors;
    }
    // On "Ignore" the job is left unchanged and nothing is saved.
    if (!prompt.AskToFix(errors))
        return kIgnored;
    Fix(job, errors, jobFile);
    return kFixed;
}

}  // namespace vm
