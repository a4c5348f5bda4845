/*
 * Builds the "Backup Target" page from three group boxes (target kind, directory layout, file
 * comparison) and moves their values to and from a CBackupJob. The widgets are built and held by a
 * private Impl. The page constructor then connects the two radio groups to their enabling rules
 * and the three "..." buttons to their folder browsers. ShowJob fills every control from the job
 * and then reapplies both enabling rules, and StoreJob writes every control back. The browsers
 * only change the edits, so nothing they pick reaches the job before StoreJob.
 */
#include "ui/job_settings/settings_target_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "job/backup_job.h"
#include "presentation/job_settings/drive_directory.h"
#include "ui/job_settings/settings_radio_group.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/wrapped_tool_tip.h"

namespace vm {
namespace {

// The job keeps its texts as std::string, and QString::fromStdString reads those bytes as UTF-8.
QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Writes the edit's text back in the same UTF-8 form that FromUtf8 reads.
std::string ToUtf8(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

// The two button groups are plain members and are not Qt children, so they live exactly as long as
// the Impl. The widgets are owned by the page through their Qt parents, and Impl only points at
// them.
class CSettingsTargetPage::Impl {
public:
    explicit Impl(CSettingsTargetPage* page);

    void ApplyTypeEnabling();
    void ApplyPrefixEnabling();
    void BrowseFixedPath();
    void BrowseDriveLabel();
    void BrowseProgramDrive();

    // Serves as the parent of the group boxes and supplies window() as the parent of the folder
    // browsers.
    CSettingsTargetPage* page;
    QButtonGroup typeGroup;
    QButtonGroup layoutGroup;
    QLineEdit* fixedPath = nullptr;
    QPushButton* fixedPathBrowse = nullptr;
    QLineEdit* driveLabel = nullptr;
    QLabel* driveLabelSeparator = nullptr;
    QLineEdit* driveLabelDirectory = nullptr;
    QPushButton* driveLabelBrowse = nullptr;
    QLineEdit* programDriveDirectory = nullptr;
    QPushButton* programDriveBrowse = nullptr;
    QCheckBox* allowDecryption = nullptr;
    QLineEdit* drivePrefix = nullptr;
    QLineEdit* drivePostfix = nullptr;
    QCheckBox* ignoreTwoSeconds = nullptr;
    QCheckBox* alsoCheckSize = nullptr;
};

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* BrowseButton(QWidget* parent, const char* name) {
    auto* button = Named(new QPushButton(UiText(TextId::kBrowse), parent), name);
    // As narrow as its three dots allow, like the other "..." buttons.
    const int width = button->fontMetrics().horizontalAdvance(button->text()) * 2 + 12;
    button->setFixedWidth(width);
    return button;
}

// A row below a radio button, indented to the radio's text.
QHBoxLayout* IndentedRow(const QWidget* radio) {
    auto* row = new QHBoxLayout;
    // The indent is the radio indicator's width plus the gap before its label, for example 13 + 6
    // = 19 pixels, so the row's first widget lines up under the radio's text.
    const int indent = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    row->addSpacing(indent);
    return row;
}

}  // namespace

// Builds every widget and layout of the page; the page's connections are made afterwards by the
// page constructor, once the Impl exists.
CSettingsTargetPage::Impl::Impl(CSettingsTargetPage* owner) : page(owner) {
    // Where the backup goes.
    auto* targetBox = Named(new QGroupBox(UiText(TextId::kTargetGroup), page), "targetGroup");
    auto* typeFixed =
        Named(new QRadioButton(UiText(TextId::kTargetFixed), targetBox), "targetTypeFixed");
    auto* typeLabel =
        Named(new QRadioButton(UiText(TextId::kTargetByLabel), targetBox), "targetTypeLabel");
    auto* typeProgram = Named(new QRadioButton(UiText(TextId::kTargetStartDrive), targetBox),
                              "targetTypeProgramDrive");
    // The button ids are the job's own target-kind values, so CheckRadioIndex and StoreRadioIndex
    // can exchange them with the job without any mapping. A stored kind that none of these three
    // ids stands for leaves all three radios unticked.
    typeGroup.addButton(typeFixed, CBackupJob::kTargetFixedPath);
    typeGroup.addButton(typeLabel, CBackupJob::kTargetDriveLabel);
    typeGroup.addButton(typeProgram, CBackupJob::kTargetProgramDrive);

    fixedPath = Named(new QLineEdit(targetBox), "fixedPathEdit");
    fixedPathBrowse = BrowseButton(targetBox, "fixedPathBrowse");
    driveLabel = Named(new QLineEdit(targetBox), "driveLabelEdit");
    // Caps the label edit at the width of twelve 'M's, and the label row gives it stretch 0, so
    // extra width goes to the directory edit instead.
    driveLabel->setMaximumWidth(driveLabel->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
    // Shows the platform's native separator between the drive label and the directory below it.
    driveLabelSeparator =
        Named(new QLabel(QString(QDir::separator()), targetBox), "driveLabelSeparator");
    driveLabelDirectory = Named(new QLineEdit(targetBox), "driveLabelDirectoryEdit");
    driveLabelBrowse = BrowseButton(targetBox, "driveLabelBrowse");
    programDriveDirectory = Named(new QLineEdit(targetBox), "programDriveDirectoryEdit");
    programDriveBrowse = BrowseButton(targetBox, "programDriveBrowse");
    allowDecryption =
        Named(new QCheckBox(UiText(TextId::kAllowUnencrypted), targetBox), "allowDecryptionCheck");

    auto* fixedRow = IndentedRow(typeFixed);
    fixedRow->addWidget(fixedPath, 1);
    fixedRow->addWidget(fixedPathBrowse);
    auto* labelRow = IndentedRow(typeLabel);
    labelRow->addWidget(driveLabel, 0);
    labelRow->addWidget(driveLabelSeparator);
    labelRow->addWidget(driveLabelDirectory, 1);
    labelRow->addWidget(driveLabelBrowse);
    auto* programRow = IndentedRow(typeProgram);
    programRow->addWidget(programDriveDirectory, 1);
    programRow->addWidget(programDriveBrowse);

    auto* targetLayout = new QVBoxLayout(targetBox);
    targetLayout->addWidget(typeFixed);
    targetLayout->addLayout(fixedRow);
    targetLayout->addWidget(typeLabel);
    targetLayout->addLayout(labelRow);
    targetLayout->addWidget(typeProgram);
    targetLayout->addLayout(programRow);
    // A 4-pixel gap sets the decryption box apart from the three target rows above it.
    targetLayout->addSpacing(4);
    targetLayout->addWidget(allowDecryption);

    // How the target's directories are laid out.
    auto* layoutBox =
        Named(new QGroupBox(UiText(TextId::kTargetLayoutGroup), page), "subdirectoriesGroup");
    auto* driveLetter =
        Named(new QRadioButton(UiText(TextId::kDrivePrefix), layoutBox), "subdirDriveLetter");
    drivePrefix = Named(new QLineEdit(layoutBox), "drivePrefixEdit");
    auto* postfixLabel =
        Named(new QLabel(UiText(TextId::kDrivePostfix), layoutBox), "drivePostfixLabel");
    drivePostfix = Named(new QLineEdit(layoutBox), "drivePostfixEdit");
    // Both affix edits get the same fixed width of eight 'M's, so they stay small beside the
    // drive-letter radio.
    const int affixWidth = drivePrefix->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 8;
    drivePrefix->setFixedWidth(affixWidth);
    drivePostfix->setFixedWidth(affixWidth);
    auto* fullPath =
        Named(new QRadioButton(UiText(TextId::kLayoutFullPath), layoutBox), "subdirFullPath");
    auto* commonRoot =
        Named(new QRadioButton(UiText(TextId::kLayoutCommonBase), layoutBox), "subdirCommonRoot");
    // The layout ids are the job's subdirectories values, exchanged with it the same way as the
    // target kinds.
    layoutGroup.addButton(driveLetter, CBackupJob::kLayoutDriveDirectory);
    layoutGroup.addButton(fullPath, CBackupJob::kLayoutFullPath);
    layoutGroup.addButton(commonRoot, CBackupJob::kLayoutBelowCommonRoot);
    driveLetter->setToolTip(WrappedToolTip(UiText(TextId::kSafeLayoutTip)));
    fullPath->setToolTip(WrappedToolTip(UiText(TextId::kUnsafeLayoutTip)));
    commonRoot->setToolTip(WrappedToolTip(UiText(TextId::kUnsafeLayoutTip)));

    auto* driveLetterRow = new QHBoxLayout;
    driveLetterRow->addWidget(driveLetter);
    driveLetterRow->addWidget(drivePrefix);
    driveLetterRow->addSpacing(6);
    driveLetterRow->addWidget(postfixLabel);
    driveLetterRow->addWidget(drivePostfix);
    // The trailing stretch keeps the drive-letter row packed to the left.
    driveLetterRow->addStretch(1);
    auto* layoutLayout = new QVBoxLayout(layoutBox);
    layoutLayout->addLayout(driveLetterRow);
    layoutLayout->addWidget(fullPath);
    layoutLayout->addWidget(commonRoot);

    // How source and target files are compared.
    auto* compareBox =
        Named(new QGroupBox(UiText(TextId::kComparisonGroup), page), "comparisonGroup");
    ignoreTwoSeconds = Named(new QCheckBox(UiText(TextId::kIgnoreTwoSeconds), compareBox),
                             "ignoreTwoSecondsCheck");
    alsoCheckSize =
        Named(new QCheckBox(UiText(TextId::kCompareSize), compareBox), "alsoCheckSizeCheck");
    auto* compareLayout = new QVBoxLayout(compareBox);
    compareLayout->addWidget(ignoreTwoSeconds);
    compareLayout->addWidget(alsoCheckSize);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(targetBox);
    pageLayout->addWidget(layoutBox);
    pageLayout->addWidget(compareBox);
    // The stretch keeps the three groups at the top when the page is taller than they need.
    pageLayout->addStretch(1);
}

void CSettingsTargetPage::Impl::ApplyTypeEnabling() {
    // When no radio is ticked, checkedId() returns -1, so none of the three rows is enabled. The
    // decryption box is not affected by this rule.
    const int type = typeGroup.checkedId();
    const bool fixed = type == CBackupJob::kTargetFixedPath;
    const bool label = type == CBackupJob::kTargetDriveLabel;
    const bool program = type == CBackupJob::kTargetProgramDrive;
    fixedPath->setEnabled(fixed);
    fixedPathBrowse->setEnabled(fixed);
    driveLabel->setEnabled(label);
    driveLabelSeparator->setEnabled(label);
    driveLabelDirectory->setEnabled(label);
    driveLabelBrowse->setEnabled(label);
    programDriveDirectory->setEnabled(program);
    programDriveBrowse->setEnabled(program);
}

void CSettingsTargetPage::Impl::ApplyPrefixEnabling() {
    // The prefix edit is usable only while the drive-directory layout is ticked; with no layout
    // ticked it is disabled.
    drivePrefix->setEnabled(layoutGroup.checkedId() == CBackupJob::kLayoutDriveDirectory);
}

void CSettingsTargetPage::Impl::BrowseFixedPath() {
    // The browser opens at the edit's current text. When the dialog is cancelled the optional is
    // empty and the edit keeps its text.
    const std::optional<QString> chosen = BrowseForFolder(
        {page->window(), UiText(TextId::kBrowseTargetTitle), QString(), fixedPath->text()});
    if (chosen)
        fixedPath->setText(*chosen);
}

void CSettingsTargetPage::Impl::BrowseDriveLabel() {
    const std::optional<QString> chosen =
        BrowseForFolder({page->window(), UiText(TextId::kBrowseTargetTitle), QString(), QString()});
    if (!chosen)
        return;
    // LocateOnDrive splits the chosen path into the drive's root, its label and the part below the
    // root. An empty root means the path lies on no recognised drive, and then both edits are left
    // as they are.
    const DriveDirectory place = LocateOnDrive(chosen->toStdString());
    if (place.driveRoot.empty())
        return;
    driveLabelDirectory->setText(FromUtf8(place.below));
    // The label edit is replaced only when the drive reports a label, so choosing a folder on an
    // unlabelled drive keeps the label that was typed.
    if (!place.label.empty())
        driveLabel->setText(FromUtf8(place.label));
}

void CSettingsTargetPage::Impl::BrowseProgramDrive() {
    const QString root = FromUtf8(ProgramDriveRoot());
    // With a root, the browser starts at the root followed directly by the stored directory; for
    // example, root "E:\" and directory "Backups" give "E:\Backups". Without a root, it starts
    // with no directory at all.
    const QString start = root.isEmpty() ? QString() : root + programDriveDirectory->text();
    const std::optional<QString> chosen =
        BrowseForFolder({page->window(), UiText(TextId::kBrowseTargetTitle), root, start});
    if (!chosen)
        return;
    // With a root, DirectoryBelow gives the chosen path relative to that root. Without one, the
    // part below whatever drive holds the chosen folder is taken instead.
    const std::string below = root.isEmpty()
                                  ? LocateOnDrive(chosen->toStdString()).below
                                  : DirectoryBelow(root.toStdString(), chosen->toStdString());
    programDriveDirectory->setText(FromUtf8(below));
}

CSettingsTargetPage::CSettingsTargetPage(QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(this)) {
    setObjectName(QStringLiteral("targetPage"));
    Impl* impl = impl_.get();
    // idClicked is emitted only for clicks, not for setChecked, which is why ShowJob applies the
    // enabling rules itself. The lambdas hold the raw Impl pointer, and `this` as context ties
    // each connection to the page.
    connect(&impl->typeGroup, &QButtonGroup::idClicked, this,
            [impl](int) { impl->ApplyTypeEnabling(); });
    connect(&impl->layoutGroup, &QButtonGroup::idClicked, this,
            [impl](int) { impl->ApplyPrefixEnabling(); });
    connect(impl->fixedPathBrowse, &QPushButton::clicked, this,
            [impl] { impl->BrowseFixedPath(); });
    connect(impl->driveLabelBrowse, &QPushButton::clicked, this,
            [impl] { impl->BrowseDriveLabel(); });
    connect(impl->programDriveBrowse, &QPushButton::clicked, this,
            [impl] { impl->BrowseProgramDrive(); });
}

CSettingsTargetPage::~CSettingsTargetPage() = default;

void CSettingsTargetPage::ShowJob(const CBackupJob& job) {
    Impl& d = *impl_;
    CheckRadioIndex(d.typeGroup, job.targetType);
    d.fixedPath->setText(FromUtf8(job.targetFixedPath));
    d.driveLabel->setText(FromUtf8(job.targetDriveLabel));
    d.driveLabelDirectory->setText(FromUtf8(job.targetDriveLabelDirectory));
    d.programDriveDirectory->setText(FromUtf8(job.targetProgramDriveDirectory));
    d.allowDecryption->setChecked(job.allowDecryption);
    CheckRadioIndex(d.layoutGroup, job.subdirectories);
    d.drivePrefix->setText(FromUtf8(job.drivePrefix));
    d.drivePostfix->setText(FromUtf8(job.drivePostfix));
    d.ignoreTwoSeconds->setChecked(job.ignoreTwoSeconds);
    d.alsoCheckSize->setChecked(job.alsoCheckFileSize);
    // These calls must come after both CheckRadioIndex calls, because the radios were ticked
    // without any idClicked being emitted.
    d.ApplyTypeEnabling();
    d.ApplyPrefixEnabling();
}

void CSettingsTargetPage::StoreJob(CBackupJob& job) {
    const Impl& d = *impl_;
    // When no type radio is ticked, the job keeps its targetType, so a value that no radio shows
    // is preserved across show and store.
    StoreRadioIndex(d.typeGroup, job.targetType);
    // Edits are stored even while disabled, so the paths of the target kinds that are not chosen
    // are kept in the job.
    job.targetFixedPath = ToUtf8(d.fixedPath);
    job.targetDriveLabel = ToUtf8(d.driveLabel);
    job.targetDriveLabelDirectory = ToUtf8(d.driveLabelDirectory);
    job.targetProgramDriveDirectory = ToUtf8(d.programDriveDirectory);
    job.allowDecryption = d.allowDecryption->isChecked();
    StoreRadioIndex(d.layoutGroup, job.subdirectories);
    job.drivePrefix = ToUtf8(d.drivePrefix);
    job.drivePostfix = ToUtf8(d.drivePostfix);
    job.ignoreTwoSeconds = d.ignoreTwoSeconds->isChecked();
    job.alsoCheckFileSize = d.alsoCheckSize->isChecked();
}

}  // namespace vm

#include "moc_settings_target_page.cpp"
