#pragma once

#include <QWidget>
#include <memory>

#include "ui/job_settings/settings_page.h"

namespace vm {

// The "Backup Target" page of the job settings sheet: where the backup goes
// (a fixed directory, a directory on the drive with a given label, or one on
// the drive the program was started from), how the target's directories are
// laid out, and how files are compared.
class CSettingsTargetPage : public QWidget, public ISettingsPage {
    Q_OBJECT
public:
    explicit CSettingsTargetPage(QWidget* parent = nullptr);
    ~CSettingsTargetPage() override;

    void ShowJob(const CBackupJob& job) override;
    void StoreJob(CBackupJob& job) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
