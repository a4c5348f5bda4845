#pragma once

#include <QWidget>
#include <memory>

#include "ui/job_settings/settings_page.h"

namespace vm {

// The job settings sheet's page "Confirmations": for the backup and for the
// cleanup, whether a list of the files is shown for confirmation, and what
// happens when nobody answers it in time.
class CSettingsConfirmationsPage : public QWidget, public ISettingsPage {
    Q_OBJECT
public:
    explicit CSettingsConfirmationsPage(QWidget* parent = nullptr);
    ~CSettingsConfirmationsPage() override;

    void ShowJob(const CBackupJob& job) override;
    // The seconds are brought into 5 to 7200; a box whose number was
    // corrected then shows the stored number.
    void StoreJob(CBackupJob& job) override;

private:
    struct Group;
    void UpdateEnabling(Group& group);

    std::unique_ptr<Group> backup_;
    std::unique_ptr<Group> cleanup_;
};

}  // namespace vm
