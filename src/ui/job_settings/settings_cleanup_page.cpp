/*
 * Shows and stores the job's cleanup settings through two radio groups and one check box. Each
 * radio joins its group with the matching CBackupJob cleanup constant as its id. ShowJob and
 * StoreJob pass the job fields and the groups to CheckRadioIndex and StoreRadioIndex. The groups
 * are plain members of Impl, not widgets, and only gather the radios; the check box maps straight
 * onto cleanupWriteProtected.
 */
#include "ui/job_settings/settings_cleanup_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "job/backup_job.h"
#include "ui/job_settings/settings_radio_group.h"
#include "ui/widgets/ui_text.h"

namespace vm {

class CSettingsCleanupPage::Impl {
public:
    QButtonGroup filesGroup;
    QButtonGroup directoriesGroup;
    QCheckBox* writeProtected = nullptr;
};

namespace {

// Creates a radio in box, registers it in group under the id index and appends it to box's layout.
// The box must already have a layout, which is why the constructor creates one before each set of
// AddRadio calls.
QRadioButton* AddRadio(QButtonGroup& group, int index, TextId text, const char* name,
                       QGroupBox* box) {
    auto* radio = new QRadioButton(UiText(text), box);
    radio->setObjectName(QString::fromLatin1(name));
    group.addButton(radio, index);
    box->layout()->addWidget(radio);
    return radio;
}

}  // namespace

CSettingsCleanupPage::CSettingsCleanupPage(QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>()) {
    setObjectName(QStringLiteral("cleanupPage"));
    Impl& d = *impl_;

    auto* filesBox = new QGroupBox(UiText(TextId::kFilesToRemoveGroup), this);
    filesBox->setObjectName(QStringLiteral("cleanupFilesGroup"));
    new QVBoxLayout(filesBox);
    AddRadio(d.filesGroup, CBackupJob::kCleanupDeletedFiles, TextId::kCleanupMissingInSource,
             "cleanupDeletedFiles", filesBox);
    AddRadio(d.filesGroup, CBackupJob::kCleanupUnmatchedFiles, TextId::kCleanupNotInJob,
             "cleanupUnmatchedFiles", filesBox);

    auto* directoriesBox = new QGroupBox(UiText(TextId::kCleanupStartGroup), this);
    directoriesBox->setObjectName(QStringLiteral("cleanupDirectoriesGroup"));
    new QVBoxLayout(directoriesBox);
    AddRadio(d.directoriesGroup, CBackupJob::kCleanupFromIncludes, TextId::kCleanupFromIncludes,
             "cleanupFromIncludes", directoriesBox);
    AddRadio(d.directoriesGroup, CBackupJob::kCleanupFromTarget, TextId::kCleanupFromDriveDirectory,
             "cleanupFromTarget", directoriesBox);

    d.writeProtected = new QCheckBox(UiText(TextId::kForceRemoval), this);
    d.writeProtected->setObjectName(QStringLiteral("writeProtectedCheck"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filesBox);
    layout->addWidget(directoriesBox);
    layout->addWidget(d.writeProtected);
    layout->addStretch(1);
}

CSettingsCleanupPage::~CSettingsCleanupPage() = default;

void CSettingsCleanupPage::ShowJob(const CBackupJob& job) {
    CheckRadioIndex(impl_->filesGroup, job.cleanupFiles);
    CheckRadioIndex(impl_->directoriesGroup, job.cleanupDirectories);
    impl_->writeProtected->setChecked(job.cleanupWriteProtected);
}

void CSettingsCleanupPage::StoreJob(CBackupJob& job) {
    StoreRadioIndex(impl_->filesGroup, job.cleanupFiles);
    StoreRadioIndex(impl_->directoriesGroup, job.cleanupDirectories);
    job.cleanupWriteProtected = impl_->writeProtected->isChecked();
}

}  // namespace vm

#include "moc_settings_cleanup_page.cpp"
