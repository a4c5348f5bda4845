#pragma once

#include <QWidget>

#include "ui/job_settings/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vm {

class CPwdEdit;

// The job settings sheet's page "Compression": whether the target holds
// archives, their format, level, names and encryption, and the one-run
// option "Rebuild all archives".
class CSettingsZipPage : public QWidget, public ISettingsPage {
    Q_OBJECT
public:
    explicit CSettingsZipPage(QWidget* parent = nullptr);
    ~CSettingsZipPage() override;

    void ShowJob(const CBackupJob& job) override;
    // An empty default file name becomes the default name, which the box
    // then shows. The password is stored as typed (the job file scrambles
    // it).
    void StoreJob(CBackupJob& job) override;

    // The "Rebuild all archives" box: an option of the next run, never part
    // of the job.
    bool RebuildArchives() const;
    void ClearRebuildArchives();

private:
    void UpdateEnabling();
    // Fills the method combo with the format's methods; selects the first.
    void FillMethods(int format);
    void FormatChanged();

    QCheckBox* enable_ = nullptr;
    QLabel* filenameLabel_ = nullptr;
    QLineEdit* filename_ = nullptr;
    QCheckBox* granularityCheck_ = nullptr;
    QComboBox* granularity_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QComboBox* format_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    QComboBox* level_ = nullptr;
    QCheckBox* solid_ = nullptr;
    QCheckBox* encrypt_ = nullptr;
    QComboBox* method_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    CPwdEdit* password_ = nullptr;
    QCheckBox* encryptHeaders_ = nullptr;
    QCheckBox* rebuild_ = nullptr;
};

}  // namespace vm
