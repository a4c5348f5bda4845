#pragma once

#include <QWidget>
#include <memory>

#include "ui/job_settings/settings_page.h"

namespace vm {

// The "Cleanup" page of the job settings sheet: which target files a
// cleanup removes, where it begins, and whether write-protected files go too.
class CSettingsCleanupPage : public QWidget, public ISettingsPage {
    Q_OBJECT
public:
    explicit CSettingsCleanupPage(QWidget* parent = nullptr);
    ~CSettingsCleanupPage() override;

    void ShowJob(const CBackupJob& job) override;
    void StoreJob(CBackupJob& job) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
