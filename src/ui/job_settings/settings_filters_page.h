#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "ui/job_settings/settings_page.h"

namespace vm {

class CBackupJob;

// The "Filters" page of the job settings sheet: the job's default include
// and exclude filter lists, and the filter choice of the directory selected
// in the folder tree. Unlike the other pages it edits the job directly, so
// StoreJob has nothing left to write. Only this page writes per-directory
// filter records, and it never stores one that says "same as parent".
class CSettingsFiltersPage : public QWidget, public ISettingsPage {
    Q_OBJECT
public:
    // `job` is the edited job; it must outlive the page.
    explicit CSettingsFiltersPage(CBackupJob& job, QWidget* parent = nullptr);
    ~CSettingsFiltersPage() override;

    // Shows the edited job (RefreshDirectories); `job` is that job.
    void ShowJob(const CBackupJob& job) override;
    void StoreJob(CBackupJob& job) override;

    // The folder tree selected a directory (path with trailing separator).
    void SelectDirectory(const QString& path);
    // Refills the lists and the directory list, and drops the records of
    // directories that are no longer selected or above a selected one.
    void RefreshDirectories();
    // Refills the four filter lists; GUIDs without filter leave the default
    // lists and stay hidden in a directory's lists.
    void RefreshLists();

signals:
    // A directory was chosen in the directory list: the folder tree is to
    // reveal and select it (and so comes back through SelectDirectory).
    void RevealRequested(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
