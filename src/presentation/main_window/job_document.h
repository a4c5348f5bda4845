#pragma once

#include <string>

#include "job/backup_job.h"

namespace vm {

// The job the main window edits and a copy of it as last loaded or saved.
// The job has unsaved changes while the two differ.
class CJobDocument {
public:
    CBackupJob& Job() { return job_; }
    const CBackupJob& Job() const { return job_; }
    const CBackupJob& SavedCopy() const { return saved_; }

    bool HasChanges() const { return !(job_ == saved_); }
    bool IsUntitled() const { return job_.jobPath.empty(); }
    // The saved copy becomes equal to the edited job.
    void MarkSaved() { saved_ = job_; }

    // Loads a job file into the edited job (mail accounts already held stay,
    // as CBackupJob::Load does). False when it cannot be read: the job is
    // then unchanged. The saved copy is not touched.
    bool Load(const std::string& path) { return job_.Load(path); }

    // Writes the edited job to `path`, which becomes its file; on success the
    // saved copy is taken again. On failure nothing changes.
    bool SaveTo(const std::string& path);

    // Writes the edited job to the default job file; the job keeps its own
    // path and the saved copy stays as it is.
    bool SaveAsDefault(const std::string& defaultJobFile) {
        return job_.Save(defaultJobFile, true);
    }

    // "New Job": the default job file, or a fresh job when that cannot be
    // read; the job has no file of its own afterwards and no changes.
    void New(const std::string& defaultJobFile);

private:
    CBackupJob job_;
    CBackupJob saved_;
};

}  // namespace vm
