#pragma once

namespace vm {

class CBackupJob;

// A page of the job settings sheet. Between ShowJob and StoreJob the page's
// controls are the only place where the edited values live.
class ISettingsPage {
public:
    virtual ~ISettingsPage() = default;

    // Shows the job's values and applies the page's enabling rules.
    virtual void ShowJob(const CBackupJob& job) = 0;
    // Writes the controls into the job.
    virtual void StoreJob(CBackupJob& job) = 0;
};

}  // namespace vm
