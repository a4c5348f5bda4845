/*
 * Saves the edited job and starts new ones. Each success takes the saved copy again, so HasChanges
 * reports false afterwards.
 */
#include "presentation/main_window/job_document.h"

namespace vm {

bool CJobDocument::SaveTo(const std::string& path) {
    if (!job_.Save(path, false))
        return false;
    MarkSaved();
    return true;
}

void CJobDocument::New(const std::string& defaultJobFile) {
    if (!job_.Load(defaultJobFile))
        job_ = CBackupJob();
    job_.jobPath.clear();
    MarkSaved();
}

}  // namespace vm
