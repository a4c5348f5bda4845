/*
 * Builds the "Compression" page: an enable box, an archives group, an encryption group, and the
 * one-run "Rebuild all archives" box. UpdateEnabling takes the enabling flags that
 * ZipPageEnablingFor computes from the three check boxes and the format, and applies them to the
 * controls. It runs at construction, on each toggle of those boxes, after a format change, and at
 * the end of ShowJob. The method combo's items depend on the format, so FillMethods refills it
 * both when the user changes the format and when ShowJob shows the job's format. StoreJob writes
 * every control back except the rebuild box, which is read and cleared only through
 * RebuildArchives and ClearRebuildArchives.
 */
#include "ui/job_settings/settings_zip_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <initializer_list>

#include "job/backup_job.h"
#include "presentation/job_settings/zip_page_rules.h"
#include "ui/widgets/pwd_edit.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

CSettingsZipPage::CSettingsZipPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zipPage"));

    enable_ = Named(new QCheckBox(UiText(TextId::kZipEnable), this), "compressionEnableCheck");

    auto* archives = Named(new QGroupBox(UiText(TextId::kZipArchivesGroup), this), "archivesGroup");
    filenameLabel_ =
        Named(new QLabel(UiText(TextId::kZipFilename), archives), "archiveFilenameLabel");
    filename_ = Named(new QLineEdit(archives), "archiveFilenameEdit");
    filenameLabel_->setBuddy(filename_);
    granularityCheck_ =
        Named(new QCheckBox(UiText(TextId::kZipGranularity), archives), "granularityCheck");
    granularity_ = Named(new QComboBox(archives), "granularityCombo");
    // Item i shows GranularityFromIndex(i) for each i from 0 to kGranularityCount - 1, so a combo
    // index converts both ways with GranularityIndex and GranularityFromIndex.
    for (int i = 0; i < kGranularityCount; ++i)
        granularity_->addItem(QString::number(GranularityFromIndex(i)));
    formatLabel_ = Named(new QLabel(UiText(TextId::kZipFormat), archives), "formatLabel");
    format_ = Named(new QComboBox(archives), "formatCombo");
    // StoreJob writes the current index straight into compressionFormat, and FormatChanged passes
    // it to FillMethods, so the order of these two items is the job's numbering of formats.
    format_->addItem(UiText(TextId::kZipFormatZip));
    format_->addItem(UiText(TextId::kZipFormat7z));
    formatLabel_->setBuddy(format_);
    levelLabel_ = Named(new QLabel(UiText(TextId::kZipLevel), archives), "levelLabel");
    level_ = Named(new QComboBox(archives), "levelCombo");
    for (TextId text : CompressionLevelTexts())
        level_->addItem(UiText(text).trimmed());
    levelLabel_->setBuddy(level_);
    solid_ = Named(new QCheckBox(UiText(TextId::kZipSolid), archives), "solidArchiveCheck");

    auto* archivesLayout = new QGridLayout(archives);
    // Column 2 takes all extra width, so the combos in column 1 keep their natural width while the
    // file name edit, which spans columns 1 and 2, grows.
    archivesLayout->setColumnStretch(2, 1);
    archivesLayout->addWidget(filenameLabel_, 0, 0);
    archivesLayout->addWidget(filename_, 0, 1, 1, 2);
    archivesLayout->addWidget(granularityCheck_, 1, 0);
    archivesLayout->addWidget(granularity_, 1, 1);
    archivesLayout->addWidget(formatLabel_, 2, 0);
    archivesLayout->addWidget(format_, 2, 1);
    archivesLayout->addWidget(levelLabel_, 3, 0);
    archivesLayout->addWidget(level_, 3, 1);
    archivesLayout->addWidget(solid_, 4, 0, 1, 3);

    auto* encryption =
        Named(new QGroupBox(UiText(TextId::kZipEncryptionGroup), this), "encryptionGroup");
    encrypt_ = Named(new QCheckBox(UiText(TextId::kZipEncrypt), encryption), "encryptArchiveCheck");
    method_ = Named(new QComboBox(encryption), "encryptionMethodCombo");
    passwordLabel_ = Named(new QLabel(UiText(TextId::kZipPassword), encryption), "passwordLabel");
    password_ = Named(new CPwdEdit(encryption), "passwordEdit");
    passwordLabel_->setBuddy(password_);
    encryptHeaders_ =
        Named(new QCheckBox(UiText(TextId::kZipEncryptHeaders), encryption), "encryptHeadersCheck");

    auto* encryptionLayout = new QGridLayout(encryption);
    // As in the archives group, column 2 stretches, so only the password edit spanning columns 1
    // and 2 widens.
    encryptionLayout->setColumnStretch(2, 1);
    encryptionLayout->addWidget(encrypt_, 0, 0);
    encryptionLayout->addWidget(method_, 0, 1);
    encryptionLayout->addWidget(passwordLabel_, 1, 0);
    encryptionLayout->addWidget(password_, 1, 1, 1, 2);
    encryptionLayout->addWidget(encryptHeaders_, 2, 0, 1, 3);

    rebuild_ = Named(new QCheckBox(UiText(TextId::kZipRebuild), this), "rebuildArchivesCheck");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enable_);
    layout->addWidget(archives);
    layout->addWidget(encryption);
    layout->addWidget(rebuild_);
    layout->addStretch(1);

    // Fills the methods for zip before any job is shown, so the combo is never empty and starts at
    // its first method.
    FillMethods(CBackupJob::kFormatZip);
    for (QCheckBox* check : {enable_, granularityCheck_, encrypt_})
        connect(check, &QCheckBox::toggled, this, &CSettingsZipPage::UpdateEnabling);
    // A change of format refills the method list and selects its first entry, so a method chosen
    // for the previous format is not kept.
    connect(format_, &QComboBox::currentIndexChanged, this, &CSettingsZipPage::FormatChanged);
    UpdateEnabling();
}

CSettingsZipPage::~CSettingsZipPage() = default;

void CSettingsZipPage::ShowJob(const CBackupJob& job) {
    enable_->setChecked(job.compressionEnable);
    filename_->setText(QString::fromStdString(job.archiveFilename));
    granularityCheck_->setChecked(job.granularityEnable);
    granularity_->setCurrentIndex(GranularityIndex(job.granularity));
    {
        // The method items follow from the format shown here, not from a
        // change the user made.
        const QSignalBlocker blocker(format_);
        // The blocked signal means FormatChanged does not run here, so the steps below refill the
        // methods and update the enabling themselves.
        format_->setCurrentIndex(FormatIndex(job.compressionFormat));
    }
    // The refill selects index 0, so it has to come before the job's method index is set on the
    // next line.
    FillMethods(job.compressionFormat);
    method_->setCurrentIndex(EncryptionMethodIndex(job.compressionFormat, job.encryptionMethod));
    level_->setCurrentIndex(CompressionLevelIndex(job.compressionLevel));
    solid_->setChecked(job.solidArchive);
    encrypt_->setChecked(job.encryptArchive);
    password_->setText(QString::fromStdString(job.archivePassword));
    encryptHeaders_->setChecked(job.encryptHeaders);
    // Needed because the format change above reached no slot while its signal was blocked.
    UpdateEnabling();
}

void CSettingsZipPage::StoreJob(CBackupJob& job) {
    job.compressionEnable = enable_->isChecked();
    job.archiveFilename = ArchiveFilenameFromText(filename_->text().toStdString());
    filename_->setText(QString::fromStdString(job.archiveFilename));
    job.granularityEnable = granularityCheck_->isChecked();
    job.granularity = GranularityFromIndex(granularity_->currentIndex());
    // The format is stored as the raw combo index, and it must be written before the method below
    // is converted, because that conversion reads job.compressionFormat.
    job.compressionFormat = format_->currentIndex();
    job.compressionLevel = CompressionLevelFromIndex(level_->currentIndex());
    job.solidArchive = solid_->isChecked();
    job.encryptArchive = encrypt_->isChecked();
    job.encryptionMethod =
        EncryptionMethodFromIndex(job.compressionFormat, method_->currentIndex());
    job.archivePassword = password_->text().toStdString();
    job.encryptHeaders = encryptHeaders_->isChecked();
}

bool CSettingsZipPage::RebuildArchives() const {
    // Reads the box directly; its state is not kept in the job, and ShowJob never changes it.
    return rebuild_->isChecked();
}

void CSettingsZipPage::ClearRebuildArchives() {
    rebuild_->setChecked(false);
}

void CSettingsZipPage::FillMethods(int format) {
    // Clears the old format's methods before adding the new ones, so the list holds only the given
    // format's methods.
    method_->clear();
    for (TextId text : EncryptionMethodTexts(format))
        method_->addItem(UiText(text));
    method_->setCurrentIndex(0);
}

void CSettingsZipPage::FormatChanged() {
    FillMethods(format_->currentIndex());
    UpdateEnabling();
}

void CSettingsZipPage::UpdateEnabling() {
    const ZipPageEnabling enabling =
        ZipPageEnablingFor(enable_->isChecked(), granularityCheck_->isChecked(),
                           format_->currentIndex(), encrypt_->isChecked());
    for (QWidget* widget :
         std::initializer_list<QWidget*>{filenameLabel_, filename_, granularityCheck_, formatLabel_,
                                         format_, levelLabel_, level_, encrypt_, rebuild_})
        widget->setEnabled(enabling.general);
    // These controls each have their own flag, because each depends on more than the general
    // switch.
    granularity_->setEnabled(enabling.granularity);
    solid_->setEnabled(enabling.solid);
    method_->setEnabled(enabling.encryption);
    passwordLabel_->setEnabled(enabling.encryption);
    password_->setEnabled(enabling.encryption);
    encryptHeaders_->setEnabled(enabling.encryptHeaders);
}

}  // namespace vm

// The meta-object code of the page is compiled here, with the page, so that
// linking it needs nothing else from the window layer.
#include "moc_settings_zip_page.cpp"  // NOLINT(bugprone-suspicious-include)
