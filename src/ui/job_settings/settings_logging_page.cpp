/*
 * Builds and runs the job settings page for logging: where log files go, how many are kept, what
 * they contain and in which format. ShowJob copies the job's values into the widgets and keeps a
 * pointer to the job, and StoreJob writes the values back. UpdateEnabling, going by
 * LogPageEnablingFor, disables the controls that the chosen target leaves without meaning. The two
 * browse buttons open a folder browser; the drive one works relative to the job's backup drive as
 * found through lookup_, which SetDriveLookup can replace.
 */
#include "ui/job_settings/settings_logging_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

#include "job/backup_job.h"
#include "settings/settings.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// The width is twice the text's advance plus 12 pixels, so text 12 pixels wide gives a 36-pixel
// button.
QPushButton* MakeBrowseButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(TextId::kBrowse), parent);
    button->setObjectName(QString::fromLatin1(name));
    // As narrow as its three dots allow, like the other "..." buttons.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) * 2 + 12);
    return button;
}

}  // namespace

CSettingsLoggingPage::CSettingsLoggingPage(const CSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), lookup_(DriveLookup::ForSystem()) {
    setObjectName(QStringLiteral("loggingPage"));
    // indent is the radio indicator's width plus its label spacing, so a row shifted by it starts
    // where the radio texts start.
    const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);

    // Where the log files go.
    auto* location = new QGroupBox(UiText(TextId::kLogLocationGroup), this);
    location->setObjectName(QStringLiteral("logLocationGroup"));
    targetGroup_ = new QButtonGroup(this);
    // A radio's id in targetGroup_ is its index here. ShowJob compares that id with job.logTarget
    // and StoreJob writes it back, so reordering these entries changes which value each radio
    // stands for.
    static constexpr std::array<std::pair<TextId, const char*>, 4> kTargets{{
        {TextId::kLogTargetNone, "logTargetNone"},
        {TextId::kLogTargetBackupDir, "logTargetBackupDir"},
        {TextId::kLogTargetFixed, "logTargetFixed"},
        {TextId::kLogTargetBackupDrive, "logTargetBackupDrive"},
    }};
    for (std::size_t i = 0; i < kTargets.size(); ++i) {
        targetRadios_[i] = new QRadioButton(UiText(kTargets[i].first), location);
        targetRadios_[i]->setObjectName(QString::fromLatin1(kTargets[i].second));
        targetGroup_->addButton(targetRadios_[i], static_cast<int>(i));
    }
    fixedPathEdit_ = new QLineEdit(location);
    fixedPathEdit_->setObjectName(QStringLiteral("logFixedPathEdit"));
    fixedPathBrowse_ = MakeBrowseButton("logFixedPathBrowse", location);
    driveDirectoryEdit_ = new QLineEdit(location);
    driveDirectoryEdit_->setObjectName(QStringLiteral("logDriveDirectoryEdit"));
    driveDirectoryBrowse_ = MakeBrowseButton("logDriveDirectoryBrowse", location);

    // The directory boxes stand below their radios, indented to the text.
    auto* locationLayout = new QVBoxLayout(location);
    auto indentedRow = [indent](QWidget* edit, QWidget* browse) {
        auto* row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        return row;
    };
    // Each directory row sits under its own radio: the fixed path under radio 2 and the drive
    // directory under radio 3.
    locationLayout->addWidget(targetRadios_[0]);
    locationLayout->addWidget(targetRadios_[1]);
    locationLayout->addWidget(targetRadios_[2]);
    locationLayout->addLayout(indentedRow(fixedPathEdit_, fixedPathBrowse_));
    locationLayout->addWidget(targetRadios_[3]);
    locationLayout->addLayout(indentedRow(driveDirectoryEdit_, driveDirectoryBrowse_));

    // What they hold and how many are kept.
    auto* content = new QGroupBox(UiText(TextId::kLogContentGroup), this);
    content->setObjectName(QStringLiteral("logContentGroup"));
    limitLogfiles_ = new QCheckBox(UiText(TextId::kLogKeepMaximum), content);
    limitLogfiles_->setObjectName(QStringLiteral("limitLogfilesCheck"));
    numLogfiles_ = new QLineEdit(content);
    numLogfiles_->setObjectName(QStringLiteral("numLogfilesEdit"));
    // Wide enough for five digits, both frame edges and 8 more pixels.
    numLogfiles_->setFixedWidth(
        numLogfiles_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
        2 * numLogfiles_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    auto* logfilesLabel = new QLabel(UiText(TextId::kLogFilesLabel), content);
    logfilesLabel->setObjectName(QStringLiteral("logFilesLabel"));
    // Kept so that UpdateEnabling can disable the label together with the box.
    logfilesLabel_ = logfilesLabel;
    summary_ = new QCheckBox(UiText(TextId::kLogContentSummary), content);
    summary_->setObjectName(QStringLiteral("logSummaryCheck"));
    errors_ = new QCheckBox(UiText(TextId::kLogContentErrors), content);
    errors_->setObjectName(QStringLiteral("logErrorsCheck"));
    actions_ = new QCheckBox(UiText(TextId::kLogContentActions), content);
    actions_->setObjectName(QStringLiteral("logActionsCheck"));

    auto* contentLayout = new QVBoxLayout(content);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(limitLogfiles_);
    keepRow->addWidget(numLogfiles_);
    keepRow->addWidget(logfilesLabel);
    keepRow->addStretch(1);
    contentLayout->addLayout(keepRow);
    auto* checksRow = new QHBoxLayout;
    checksRow->addWidget(summary_);
    checksRow->addWidget(errors_);
    checksRow->addWidget(actions_);
    checksRow->addStretch(1);
    contentLayout->addLayout(checksRow);

    // In which form.
    auto* format = new QGroupBox(UiText(TextId::kLogFormatGroup), this);
    format->setObjectName(QStringLiteral("logFormatGroup"));
    // The ids 0 and 1 given below are the values compared with and written to job.logFormat.
    formatGroup_ = new QButtonGroup(this);
    formatRadios_[0] = new QRadioButton(UiText(TextId::kLogHumanReadable), format);
    formatRadios_[0]->setObjectName(QStringLiteral("logFormatHuman"));
    formatRadios_[1] = new QRadioButton(UiText(TextId::kLogMachineReadable), format);
    formatRadios_[1]->setObjectName(QStringLiteral("logFormatMachine"));
    auto* formatLayout = new QHBoxLayout(format);
    for (int i = 0; i < 2; ++i) {
        formatGroup_->addButton(formatRadios_[i], i);
        formatLayout->addWidget(formatRadios_[i]);
    }
    formatLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(location);
    layout->addWidget(content);
    layout->addWidget(format);
    layout->addStretch(1);

    // idToggled fires for the radio going off as well as the one going on, so reacting only to
    // checked updates once per switch.
    connect(targetGroup_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            UpdateEnabling();
    });
    connect(fixedPathBrowse_, &QPushButton::clicked, this, &CSettingsLoggingPage::BrowseFixedPath);
    connect(driveDirectoryBrowse_, &QPushButton::clicked, this,
            &CSettingsLoggingPage::BrowseDriveDirectory);
    // No radio is checked yet, so this first runs with id -1 until ShowJob sets a target.
    UpdateEnabling();
}

CSettingsLoggingPage::~CSettingsLoggingPage() = default;

void CSettingsLoggingPage::SetDriveLookup(DriveLookup lookup) {
    lookup_ = std::move(lookup);
}

void CSettingsLoggingPage::ShowJob(const CBackupJob& job) {
    // job_ is kept for BrowseDriveDirectory, so the job must stay valid while the page can still
    // be browsed from.
    job_ = &job;
    // A value outside the radios leaves none of them ticked.
    targetGroup_->setExclusive(false);
    // An exclusive QButtonGroup refuses to uncheck its checked button. Exclusivity is off while
    // every radio is set; otherwise the previous job's radio would stay ticked for an out-of-range
    // value.
    for (int i = 0; i < static_cast<int>(targetRadios_.size()); ++i)
        targetRadios_[i]->setChecked(i == job.logTarget);
    targetGroup_->setExclusive(true);
    fixedPathEdit_->setText(QString::fromStdString(job.logFixedPath));
    driveDirectoryEdit_->setText(QString::fromStdString(job.logTargetDriveDirectory));
    limitLogfiles_->setChecked(job.limitNumLogfiles);
    numLogfiles_->setText(QString::number(job.numLogfiles));
    summary_->setChecked((job.logContent & CBackupJob::kLogSummary) != 0);
    errors_->setChecked((job.logContent & CBackupJob::kLogErrors) != 0);
    actions_->setChecked((job.logContent & CBackupJob::kLogActions) != 0);
    // The same applies to the format: a logFormat other than 0 or 1 leaves both radios unticked.
    formatGroup_->setExclusive(false);
    for (int i = 0; i < static_cast<int>(formatRadios_.size()); ++i)
        formatRadios_[i]->setChecked(i == job.logFormat);
    formatGroup_->setExclusive(true);
    // Enabling follows the target just shown, since the toggled handler does not fire when no
    // radio ends up checked.
    UpdateEnabling();
}

void CSettingsLoggingPage::StoreJob(CBackupJob& job) {
    // checkedId is -1 when no radio is ticked, as after an out-of-range value. The job then keeps
    // its old target instead of getting -1.
    if (targetGroup_->checkedId() >= 0)
        job.logTarget = targetGroup_->checkedId();
    job.logFixedPath = fixedPathEdit_->text().toStdString();
    job.logTargetDriveDirectory = driveDirectoryEdit_->text().toStdString();
    job.limitNumLogfiles = limitLogfiles_->isChecked();
    job.numLogfiles = NumLogfilesFromText(numLogfiles_->text().toStdString());
    // Bits the page does not show stay as they were.
    std::int32_t content = job.logContent & ~(CBackupJob::kLogSummary | CBackupJob::kLogErrors |
                                              CBackupJob::kLogActions);
    if (summary_->isChecked())
        content |= CBackupJob::kLogSummary;
    if (errors_->isChecked())
        content |= CBackupJob::kLogErrors;
    if (actions_->isChecked())
        content |= CBackupJob::kLogActions;
    // Suppose logContent holds summary, actions and one bit the page does not show, and only
    // errors is ticked. It becomes errors plus that bit.
    job.logContent = content;
    // As with the target, an unticked format group leaves the job's format unchanged.
    if (formatGroup_->checkedId() >= 0)
        job.logFormat = formatGroup_->checkedId();
}

void CSettingsLoggingPage::UpdateEnabling() {
    // LogPageEnablingFor gets -1 when no target is ticked. Its three flags decide the content and
    // format controls, the fixed-path row and the drive-directory row.
    const LogPageEnabling enabling = LogPageEnablingFor(targetGroup_->checkedId());
    for (QWidget* widget :
         std::initializer_list<QWidget*>{limitLogfiles_, numLogfiles_, logfilesLabel_, summary_,
                                         errors_, actions_, formatRadios_[0], formatRadios_[1]})
        widget->setEnabled(enabling.options);
    fixedPathEdit_->setEnabled(enabling.fixedPath);
    fixedPathBrowse_->setEnabled(enabling.fixedPath);
    driveDirectoryEdit_->setEnabled(enabling.driveDirectory);
    driveDirectoryBrowse_->setEnabled(enabling.driveDirectory);
}

void CSettingsLoggingPage::BrowseFixedPath() {
    FolderBrowseRequest request;
    request.parent = this;
    request.title = UiText(TextId::kBrowseLogDirectoryTitle);
    request.start = fixedPathEdit_->text();
    // A cancelled browser returns no value and leaves the box as it was.
    if (const std::optional<QString> chosen = BrowseForFolder(request))
        fixedPathEdit_->setText(*chosen);
}

void CSettingsLoggingPage::BrowseDriveDirectory() {
    FolderBrowseRequest request;
    request.parent = this;
    request.title = UiText(TextId::kBrowseLogDirectoryTitle);
    // Without a shown job there is no drive to root the browser at.
    if (job_ != nullptr)
        request.root =
            QString::fromStdString(LogBackupDrive(*job_, settings_.DrivesToIgnore(), lookup_));
    // Where the box points on that drive, when there is a drive.
    if (!request.root.isEmpty())
        request.start = request.root + driveDirectoryEdit_->text();
    // The start joins root and box text with no separator added, matching the box's content as
    // PartBelowDrive produces it. The chosen folder is cut back to that part below the drive
    // before it is shown.
    if (const std::optional<QString> chosen = BrowseForFolder(request))
        driveDirectoryEdit_->setText(
            QString::fromStdString(PartBelowDrive(chosen->toStdString(), lookup_)));
}

}  // namespace vm

// The meta-object code of the page is compiled here, with the page, so that
// linking it needs nothing else from the window layer.
#include "moc_settings_logging_page.cpp"  // NOLINT(bugprone-suspicious-include)
