#pragma once

#include <QTabWidget>
#include <memory>

#include "base/text_id.h"

namespace vm {

class CBackupJob;
class CSettings;

// The job settings sheet inside the "Job Settings" page: the tabs "Backup
// Target", "Filters", "Compression", "Cleanup", "Confirmations", "Actions"
// and "Logging" in this order (pages that do not exist yet are absent). It
// holds a reference to the edited job; pages store their controls into it
// before the user switches tabs.
class CSettingsSheet : public QTabWidget {
    Q_OBJECT
public:
    CSettingsSheet(CBackupJob& job, const CSettings& settings, QWidget* parent = nullptr);
    ~CSettingsSheet() override;

    // Every page shows the job's values.
    void ShowJob();
    // Every page writes its controls into the job.
    void StoreJob();
    // The "Rebuild all archives" box of the compression page (one run only).
    bool RebuildArchives() const;
    void ClearRebuildArchives();
    // The folder tree selected a directory: the filters page shows its filter.
    void SelectDirectory(const QString& path);

signals:
    // The filters page asks to reveal a directory in the folder tree.
    void RevealRequested(const QString& path);

private:
    // Appends a page as the next tab, titled with the text `titleText`.
    template <typename Page>
    Page* AddPage(Page* page, TextId titleText);

    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
