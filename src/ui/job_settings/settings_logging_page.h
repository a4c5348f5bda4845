#pragma once

#include <QWidget>
#include <array>

#include "presentation/job_settings/log_page_rules.h"
#include "ui/job_settings/settings_page.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vm {

class CSettings;

// The job settings sheet's page "Logging": where log files go, how many are
// kept, what they hold and in which form.
//
// The browser for a directory on the backup drive needs the job's target
// settings as they are at that moment, which the target page may have
// changed after this page was shown (the sheet stores every page before the
// user switches tabs). So the page keeps the job that ShowJob was given and
// reads its target settings when "..." is clicked: that job must live as
// long as the page or until the next ShowJob (the sheet's edited job does).
class CSettingsLoggingPage : public QWidget, public ISettingsPage {
    Q_OBJECT
public:
    // `settings` (its DrivesToIgnore) must outlive the page.
    CSettingsLoggingPage(const CSettings& settings, QWidget* parent = nullptr);
    ~CSettingsLoggingPage() override;

    void ShowJob(const CBackupJob& job) override;
    void StoreJob(CBackupJob& job) override;

    // Tests replace how drives are found (the system's answers by default).
    void SetDriveLookup(DriveLookup lookup);

private:
    void UpdateEnabling();
    void BrowseFixedPath();
    void BrowseDriveDirectory();

    const CSettings& settings_;
    const CBackupJob* job_ = nullptr;
    DriveLookup lookup_;

    QButtonGroup* targetGroup_ = nullptr;
    std::array<QRadioButton*, 4> targetRadios_{};
    QLineEdit* fixedPathEdit_ = nullptr;
    QPushButton* fixedPathBrowse_ = nullptr;
    QLineEdit* driveDirectoryEdit_ = nullptr;
    QPushButton* driveDirectoryBrowse_ = nullptr;
    QCheckBox* limitLogfiles_ = nullptr;
    QLineEdit* numLogfiles_ = nullptr;
    QCheckBox* summary_ = nullptr;
    QCheckBox* errors_ = nullptr;
    QCheckBox* actions_ = nullptr;
    QButtonGroup* formatGroup_ = nullptr;
    std::array<QRadioButton*, 2> formatRadios_{};
    QWidget* logfilesLabel_ = nullptr;
};

}  // namespace vm
