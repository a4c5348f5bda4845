/*
 * Implements the Options dialog behind a private Impl. Build lays out four group boxes, and Fill
 * loads the stored settings into an OptionsValues and from there into the controls. accept() runs
 * Read, ChangeAssociationIfTicked and Store in that order. Read checks the update interval before
 * it copies any control into values_, so a rejected OK leaves values_, the association and the
 * settings untouched and keeps the dialog open. The job-file association is queried and changed
 * through hooks held in one function-local static; SetAssociationService replaces them for every
 * later dialog, and hooks left unset fall back to the platform functions.
 */
#include "ui/options/options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "platform/error_codes.h"
#include "platform/job_association.h"
#include "presentation/options/options_values.h"
#include "presentation/program/app_context.h"
#include "ui/program/language_locale.h"
#include "ui/widgets/color_select_button.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ok_cancel_buttons.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Indexed in step with kDriveTypeNames, driveTypes_ and values_.driveTypes, so the order of all
// four has to match.
constexpr TextId kDriveTypeTexts[] = {TextId::kDriveFloppy,  TextId::kDriveRemovable,
                                      TextId::kDriveFixed,   TextId::kDriveNetwork,
                                      TextId::kDriveOptical, TextId::kDriveRamDisk};

// The language id that the list always contains and that the selection falls back to.
constexpr int kEnglish = 1033;

const char* const kDriveTypeNames[] = {"floppyCheck",  "removableCheck", "fixedCheck",
                                       "networkCheck", "opticalCheck",   "ramDiskCheck"};

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A function-local static, so the hooks outlive any dialog and are shared by all of them.
COptionsDlg::AssociationService& Service() {
    static COptionsDlg::AssociationService service;
    return service;
}

// Uses the query hook when one is set, otherwise asks the platform.
bool QueryAssociation() {
    return Service().query ? Service().query() : QueryJobAssociation();
}

// Returns an error code, where err::kSuccess means the change was made; a set change hook replaces
// the platform call.
int ChangeAssociation(bool on) {
    return Service().change ? Service().change(on)
                            : ChangeJobAssociation(on, WritesSystemAssociation());
}

// Color packs red in the low byte, green in the next and blue in the third, so 0x102030 gives red
// 0x30, green 0x20 and blue 0x10.
QColor ToQColor(Color color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// The inverse of ToQColor; any alpha in the QColor is dropped.
Color FromQColor(const QColor& color) {
    return static_cast<Color>(color.red()) | static_cast<Color>(color.green()) << 8 |
           static_cast<Color>(color.blue()) << 16;
}

}  // namespace

class COptionsDlg::Impl {
public:
    // Holds a reference to the dialog that owns it through impl_, so the dialog outlives it.
    Impl(COptionsDlg& dlg, CAppContext& app, std::vector<int> languageIds)
        : dlg_(dlg), app_(app), languageIds_(std::move(languageIds)) {}

    void Build();
    void Fill();
    // Reads the controls; false (after telling the user) when a value is
    // out of range.
    bool Read();
    void ChangeAssociationIfTicked();
    void Store();

private:
    QGroupBox* BuildJobFiles();
    QGroupBox* BuildSource();
    QGroupBox* BuildRecent();
    QGroupBox* BuildMisc();
    void BrowseDirectory();
    void UpdateEnabled();

    COptionsDlg& dlg_;
    CAppContext& app_;
    std::vector<int> languageIds_;
    OptionsValues values_;
    bool associated_ = false;

    QCheckBox* associate_ = nullptr;
    QCheckBox* checkConsistency_ = nullptr;
    QRadioButton* rememberDirectory_ = nullptr;
    QRadioButton* fixedDirectory_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QPushButton* browse_ = nullptr;
    std::array<QCheckBox*, OptionsValues::kDriveTypeCount> driveTypes_{};
    QLineEdit* drivesToIgnore_ = nullptr;
    QCheckBox* hidden_ = nullptr;
    QCheckBox* system_ = nullptr;
    QCheckBox* reparsePoints_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* colored_ = nullptr;
    CColorSelectButton* color_ = nullptr;
    QComboBox* recent_ = nullptr;
    QCheckBox* fullPath_ = nullptr;
    QCheckBox* relativePaths_ = nullptr;
    QCheckBox* autoCheck_ = nullptr;
    QLineEdit* days_ = nullptr;
    QComboBox* language_ = nullptr;
};

void COptionsDlg::Impl::Build() {
    dlg_.setWindowTitle(UiText(TextId::kOptionsCaption));
    auto* layout = new QVBoxLayout(&dlg_);
    layout->addWidget(BuildJobFiles());
    layout->addWidget(BuildSource());
    auto* lower = new QHBoxLayout;
    lower->addWidget(BuildRecent(), 1);
    lower->addWidget(BuildMisc(), 1);
    layout->addLayout(lower);
    layout->addStretch(1);

    layout->addWidget(CreateOkCancelButtons(&dlg_));
}

QGroupBox* COptionsDlg::Impl::BuildJobFiles() {
    auto* group =
        Named(new QGroupBox(UiText(TextId::kOptionsJobFilesGroup), &dlg_), "jobFilesGroup");
    auto* grid = new QGridLayout(group);
    associate_ = Named(new QCheckBox(UiText(TextId::kOptionsAssociate), group), "associateCheck");
    checkConsistency_ = Named(new QCheckBox(UiText(TextId::kOptionsCheckConsistency), group),
                              "checkConsistencyCheck");
    rememberDirectory_ = Named(new QRadioButton(UiText(TextId::kOptionsRememberDirectory), group),
                               "rememberDirectoryRadio");
    fixedDirectory_ = Named(new QRadioButton(UiText(TextId::kOptionsFixedDirectory), group),
                            "fixedDirectoryRadio");
    directory_ = Named(new QLineEdit(group), "jobDirectoryEdit");
    browse_ = Named(new QPushButton(UiText(TextId::kBrowse), group), "browseJobDirectoryButton");
    // Caps the browse button at four times the width of "...", so the edit beside it takes the
    // spare room.
    browse_->setMaximumWidth(browse_->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 4);
    grid->addWidget(associate_, 0, 0, 1, 3);
    grid->addWidget(checkConsistency_, 1, 0, 1, 3);
    grid->addWidget(rememberDirectory_, 2, 0, 1, 3);
    grid->addWidget(fixedDirectory_, 3, 0, 1, 3);
    // The empty, narrow column 0 indents the directory row below the radio buttons.
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(directory_, 4, 1);
    grid->addWidget(browse_, 4, 2);
    grid->setColumnStretch(1, 1);
    QObject::connect(browse_, &QPushButton::clicked, &dlg_, [this] { BrowseDirectory(); });
    // Reacting to the fixed radio alone is enough, because the two radios are exclusive and any
    // change toggles it.
    QObject::connect(fixedDirectory_, &QRadioButton::toggled, &dlg_, [this] { UpdateEnabled(); });
    return group;
}

QGroupBox* COptionsDlg::Impl::BuildSource() {
    auto* group = Named(new QGroupBox(UiText(TextId::kOptionsSourceGroup), &dlg_), "sourceGroup");
    auto* grid = new QGridLayout(group);
    int row = 0;
    grid->addWidget(new QLabel(UiText(TextId::kOptionsDriveTypes), group), row++, 0, 1, 4);
    for (int i = 0; i < OptionsValues::kDriveTypeCount; ++i) {
        auto* check = Named(new QCheckBox(UiText(kDriveTypeTexts[i]), group), kDriveTypeNames[i]);
        driveTypes_[static_cast<size_t>(i)] = check;
        // Three checks per row in columns 1 to 3; for example, i = 4 goes to row + 1, column 2.
        grid->addWidget(check, row + i / 3, 1 + i % 3);
    }
    // Skips the two rows the loop filled for six drive types.
    row += 2;
    grid->addWidget(new QLabel(UiText(TextId::kOptionsIgnoreDrives), group), row++, 0, 1, 4);
    drivesToIgnore_ = Named(new QLineEdit(group), "drivesToIgnoreEdit");
    grid->addWidget(drivesToIgnore_, row++, 1, 1, 3);
    // Drive letters are typed in upper case (mount points as typed).
    QObject::connect(drivesToIgnore_, &QLineEdit::textEdited, &dlg_, [this](const QString& text) {
        // textEdited fires only on user input, not on the setText below, so rewriting the text
        // here does not trigger itself again.
        const QString shown = QString::fromStdString(IgnoredDrivesText(text.toStdString()));
        if (shown == text)
            return;
        // setText moves the cursor to the end, so its position is saved and put back.
        const int cursor = drivesToIgnore_->cursorPosition();
        drivesToIgnore_->setText(shown);
        drivesToIgnore_->setCursorPosition(cursor);
    });

    grid->addWidget(new QLabel(UiText(TextId::kOptionsDirectoryTypes), group), row++, 0, 1, 4);
    hidden_ = Named(new QCheckBox(UiText(TextId::kAttributeHidden), group), "hiddenDirCheck");
    system_ = Named(new QCheckBox(UiText(TextId::kAttributeSystem), group), "systemDirCheck");
    reparsePoints_ =
        Named(new QCheckBox(UiText(TextId::kOptionsReparsePoints), group), "reparsePointsCheck");
    grid->addWidget(hidden_, row, 1);
    grid->addWidget(system_, row, 2);
    grid->addWidget(reparsePoints_, row++, 3);

    grid->addWidget(new QLabel(UiText(TextId::kOptionsPartialLabel), group), row++, 0, 1, 4);
    italic_ = Named(new QCheckBox(UiText(TextId::kOptionsItalic), group), "italicCheck");
    colored_ = Named(new QCheckBox(UiText(TextId::kOptionsColored), group), "coloredCheck");
    color_ = Named(new CColorSelectButton(group), "colorButton");
    color_->setMinimumWidth(48);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colored_);
    colorRow->addWidget(color_);
    colorRow->addStretch(1);
    grid->addWidget(italic_, row, 1);
    grid->addLayout(colorRow, row++, 2, 1, 2);
    grid->setColumnMinimumWidth(0, 16);
    for (int column = 1; column <= 3; ++column)
        grid->setColumnStretch(column, 1);
    return group;
}

QGroupBox* COptionsDlg::Impl::BuildRecent() {
    auto* group = Named(new QGroupBox(UiText(TextId::kOptionsRecentGroup), &dlg_), "recentGroup");
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    recent_ = Named(new QComboBox(group), "recentJobsCombo");
    // Items read "1" up to kRecentChoices, so recentIndex 0 stands for one remembered job.
    for (int i = 1; i <= OptionsValues::kRecentChoices; ++i)
        recent_->addItem(QString::number(i));
    row->addWidget(new QLabel(UiText(TextId::kOptionsRememberLast), group));
    row->addWidget(recent_);
    row->addWidget(new QLabel(UiText(TextId::kOptionsOpenedJobFiles), group));
    row->addStretch(1);
    layout->addLayout(row);
    fullPath_ =
        Named(new QCheckBox(UiText(TextId::kOptionsShowFullPath), group), "showFullPathCheck");
    relativePaths_ =
        Named(new QCheckBox(UiText(TextId::kOptionsRelativePaths), group), "relativePathsCheck");
    layout->addWidget(fullPath_);
    layout->addWidget(relativePaths_);
    layout->addStretch(1);
    return group;
}

QGroupBox* COptionsDlg::Impl::BuildMisc() {
    auto* group = Named(new QGroupBox(UiText(TextId::kOptionsMiscGroup), &dlg_), "miscGroup");
    auto* grid = new QGridLayout(group);
    autoCheck_ =
        Named(new QCheckBox(UiText(TextId::kOptionsCheckUpdates), group), "autoCheckCheck");
    days_ = Named(new QLineEdit(group), "checkIntervalEdit");
    // Digits only; the range is checked at OK, where the user is told.
    days_->setValidator(new QIntValidator(0, 99999, days_));
    days_->setMaxLength(5);
    days_->setMaximumWidth(days_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(autoCheck_);
    daysRow->addWidget(days_);
    daysRow->addWidget(new QLabel(UiText(TextId::kDays), group));
    daysRow->addStretch(1);
    grid->addLayout(daysRow, 0, 0, 1, 2);
    language_ = Named(new QComboBox(group), "languageCombo");
    auto* languageLabel = new QLabel(UiText(TextId::kOptionsLanguage), group);
    languageLabel->setBuddy(language_);
    grid->addWidget(languageLabel, 1, 0);
    grid->addWidget(language_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return group;
}

void COptionsDlg::Impl::Fill() {
    // values_ holds every setting, so fields that no control shows are written back unchanged by
    // Store.
    values_ = OptionsValues::FromSettings(app_.settings);
    associated_ = QueryAssociation();
    associate_->setChecked(associated_);
    checkConsistency_->setChecked(values_.checkJobConsistencyOnLoad);
    (values_.jobDirectoryMethod == 1 ? fixedDirectory_ : rememberDirectory_)->setChecked(true);
    directory_->setText(QString::fromStdString(values_.defaultJobDirectory));
    for (size_t i = 0; i < driveTypes_.size(); ++i)
        driveTypes_[i]->setChecked(values_.driveTypes[i]);
    drivesToIgnore_->setText(QString::fromStdString(values_.drivesToIgnore));
    hidden_->setChecked(values_.showHiddenDir);
    system_->setChecked(values_.showSystemDir);
    reparsePoints_->setChecked(values_.showReparsePoints);
    italic_->setChecked(values_.partSelDirItalic);
    colored_->setChecked(values_.partSelDirColored);
    color_->SetColor(ToQColor(values_.partSelDirColor));
    recent_->setCurrentIndex(values_.recentIndex);
    fullPath_->setChecked(values_.showFullPath);
    relativePaths_->setChecked(values_.useRelativePaths);
    autoCheck_->setChecked(values_.autoCheck);
    days_->setText(QString::number(values_.autoCheckInterval));

    // The languages sorted by their own names; English is always there.
    if (std::find(languageIds_.begin(), languageIds_.end(), kEnglish) == languageIds_.end())
        languageIds_.push_back(kEnglish);
    // Duplicate ids in languageIds_ are added only once.
    std::vector<std::pair<QString, int>> languages;
    for (int id : languageIds_) {
        if (std::none_of(languages.begin(), languages.end(),
                         [id](const auto& entry) { return entry.second == id; }))
            languages.emplace_back(NativeLanguageName(id), id);
    }
    // Sorted with the user's locale, so the names appear in the order the user expects.
    std::sort(languages.begin(), languages.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (const auto& [name, id] : languages)
        language_->addItem(name, id);
    int selected = language_->findData(values_.language);
    // A stored language that is not in the list falls back to English, which is always present, so
    // the index is never -1.
    if (selected < 0)
        selected = language_->findData(kEnglish);
    language_->setCurrentIndex(selected);
    // Needed because ticking the remember radio leaves the fixed radio untoggled, so its signal
    // never fires to disable the directory row.
    UpdateEnabled();
}

void COptionsDlg::Impl::UpdateEnabled() {
    const bool fixed = fixedDirectory_->isChecked();
    directory_->setEnabled(fixed);
    browse_->setEnabled(fixed);
}

void COptionsDlg::Impl::BrowseDirectory() {
    const std::optional<QString> chosen = BrowseForFolder(
        {&dlg_, UiText(TextId::kBrowseJobDirectoryTitle), QString(), directory_->text()});
    if (chosen)
        directory_->setText(*chosen);
}

bool COptionsDlg::Impl::Read() {
    bool number = false;
    // toInt fails on empty or blank text, so an empty field takes the out-of-range path.
    const int days = days_->text().trimmed().toInt(&number);
    if (!number || !OptionsValues::IsValidCheckInterval(days)) {
        ShowMessageBox(&dlg_,
                       UiFormat(TextId::kOptionsRangeMessage, OptionsValues::kMinCheckInterval,
                                OptionsValues::kMaxCheckInterval),
                       TextId::kProgramName, QMessageBox::Warning);
        // Focus and selection return to the field, and nothing has been copied into values_ yet.
        days_->setFocus();
        days_->selectAll();
        return false;
    }
    values_.checkJobConsistencyOnLoad = checkConsistency_->isChecked();
    values_.jobDirectoryMethod = fixedDirectory_->isChecked() ? 1 : 0;
    values_.defaultJobDirectory = directory_->text().toStdString();
    for (size_t i = 0; i < driveTypes_.size(); ++i)
        values_.driveTypes[i] = driveTypes_[i]->isChecked();
    values_.drivesToIgnore = drivesToIgnore_->text().toStdString();
    values_.showHiddenDir = hidden_->isChecked();
    values_.showSystemDir = system_->isChecked();
    values_.showReparsePoints = reparsePoints_->isChecked();
    values_.partSelDirItalic = italic_->isChecked();
    values_.partSelDirColored = colored_->isChecked();
    values_.partSelDirColor = FromQColor(color_->Color());
    values_.recentIndex = recent_->currentIndex();
    values_.showFullPath = fullPath_->isChecked();
    values_.useRelativePaths = relativePaths_->isChecked();
    values_.autoCheck = autoCheck_->isChecked();
    values_.autoCheckInterval = days;
    // Every item carries its language id as data, so this reads the id, not the displayed name.
    values_.language = language_->currentData().toInt();
    return true;
}

void COptionsDlg::Impl::ChangeAssociationIfTicked() {
    const bool on = associate_->isChecked();
    // Only a change to the tick calls the service; an unchanged box leaves the system alone.
    if (on == associated_)
        return;
    const int result = ChangeAssociation(on);
    if (result == err::kSuccess) {
        // Recorded so a later OK in the same dialog does not repeat the change.
        associated_ = on;
        return;
    }
    const QString text = QString::fromStdString(SystemErrorText(result)).trimmed();
    // When the system gives no text for the code, the failure is not shown and associated_ keeps
    // its old value.
    if (text.isEmpty())
        return;
    ShowMessageBox(&dlg_,
                   UiText(on ? TextId::kAssociateFailed : TextId::kRemoveAssociationFailed) +
                       QLatin1Char('"') + text + QLatin1Char('"'),
                   TextId::kCaptionError, QMessageBox::Critical);
}

void COptionsDlg::Impl::Store() {
    values_.StoreInto(app_.settings);
    // Settings stay changed in memory even when saving fails, and the dialog still closes.
    if (!app_.SaveSettings())
        ShowMessageBox(&dlg_, UiText(TextId::kSaveSettingsFailed), TextId::kCaptionError,
                       QMessageBox::Critical);
}

COptionsDlg::COptionsDlg(CAppContext& app, std::vector<int> languageIds, QWidget* parent)
    : QDialog(parent), impl_(std::make_unique<Impl>(*this, app, std::move(languageIds))) {
    setObjectName(QStringLiteral("optionsDlg"));
    // Build must come first, because Fill writes into the controls that Build creates.
    impl_->Build();
    impl_->Fill();
}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::SetAssociationService(AssociationService service) {
    // Replaces both hooks at once; an empty service brings back the platform calls.
    Service() = std::move(service);
}

void COptionsDlg::accept() {
    // An invalid interval keeps the dialog open without touching the association or the settings.
    if (!impl_->Read())
        return;
    // The association is changed before the settings are stored, and Store runs even when that
    // change fails.
    impl_->ChangeAssociationIfTicked();
    impl_->Store();
    QDialog::accept();
}

}  // namespace vm

#include "moc_options_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
