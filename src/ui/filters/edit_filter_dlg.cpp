/*
 * Implements the file filter editor behind a pimpl. Impl holds a working copy of the filter plus a
 * pointer to each widget. The constructor runs Build, which lays out a grid of tick boxes with
 * their value widgets, and then Show, which copies the filter into those widgets. Each tick click
 * runs ApplyInterlocks, which passes the ticks through FilterEditRules to clear date and age ticks
 * that conflict and to enable only the widgets whose tick allows it. OK runs Read to rebuild the
 * filter from the widgets and then OkCheck; a complaint shows an error and keeps the dialog open.
 */
#include "ui/filters/edit_filter_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "base/text_id.h"
#include "presentation/filters/filter_edit_rules.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ok_cancel_buttons.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Values the age lists offer; any other number may be typed.
constexpr const char* kAgeChoices[] = {"1",  "2",  "3",  "4",  "5",  "6", "7",
                                       "10", "12", "14", "15", "30", "45"};

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Copies only the calendar date; the clock time goes through ToQTime into its own picker.
QDate ToQDate(const CDateTime& time) {
    return QDate(time.Year(), time.Month(), time.Day());
}

QTime ToQTime(const CDateTime& time) {
    return QTime(time.Hour(), time.Minute(), time.Second());
}

// Joins the date from one picker with the clock time from the other, so each filter limit carries
// both parts.
CDateTime FromPickers(const QDateEdit& date, const QTimeEdit& time) {
    CDateTime result;
    const QDate d = date.date();
    const QTime t = time.time();
    result.SetDate(d.year(), d.month(), d.day());
    result.SetTime(t.hour(), t.minute(), t.second());
    return result;
}

}  // namespace

class CEditFilterDlg::Impl {
public:
    // filter starts as a copy of the caller's filter, which the dialog never changes; Filter()
    // returns this copy.
    explicit Impl(const CFileFilter& original) : filter(original) {}

    void Build(CEditFilterDlg& dlg);
    void Show();
    FilterOptionChecks Checks() const;
    void SetChecks(const FilterOptionChecks& checks);
    // The interlocks after a tick changed (and on opening).
    void ApplyInterlocks();
    void Read();

    CFileFilter filter;
    QLineEdit* name = nullptr;
    QCheckBox* fileNamesCheck = nullptr;
    QLineEdit* fileNames = nullptr;
    QCheckBox* minTimeCheck = nullptr;
    QDateEdit* minDate = nullptr;
    QTimeEdit* minTime = nullptr;
    QCheckBox* maxTimeCheck = nullptr;
    QDateEdit* maxDate = nullptr;
    QTimeEdit* maxTime = nullptr;
    QCheckBox* minAgeCheck = nullptr;
    QComboBox* minAge = nullptr;
    QComboBox* minAgeUnit = nullptr;
    QCheckBox* maxAgeCheck = nullptr;
    QComboBox* maxAge = nullptr;
    QComboBox* maxAgeUnit = nullptr;
    QCheckBox* minSizeCheck = nullptr;
    QLineEdit* minSize = nullptr;
    QComboBox* minSizeUnit = nullptr;
    QCheckBox* maxSizeCheck = nullptr;
    QLineEdit* maxSize = nullptr;
    QComboBox* maxSizeUnit = nullptr;
    QCheckBox* attributesCheck = nullptr;
    QCheckBox* archive = nullptr;
    QCheckBox* hidden = nullptr;
    QCheckBox* system = nullptr;
    QCheckBox* readOnly = nullptr;
};

// Must run before Show or any other member, because every widget pointer stays null until here.
// Each widget is parented to dlg, which owns it.
void CEditFilterDlg::Impl::Build(CEditFilterDlg& dlg) {
    dlg.setWindowTitle(UiText(TextId::kEditFilterCaption));
    // Wide enough for the wildcard hint to wrap into a few lines.
    dlg.setMinimumWidth(440);
    auto* grid = new QGridLayout();
    int row = 0;

    auto* nameLabel = Named(new QLabel(UiText(TextId::kFilterNameLabel), &dlg), "filterNameLabel");
    name = Named(new QLineEdit(&dlg), "filterNameEdit");
    nameLabel->setBuddy(name);
    grid->addWidget(nameLabel, row, 0);
    // The grid has three columns: tick, value, and unit or time. The name edit spans the last two.
    grid->addWidget(name, row++, 1, 1, 2);

    auto* hint = Named(new QLabel(UiText(TextId::kFilterWildcardHint), &dlg), "wildcardHint");
    hint->setWordWrap(true);
    grid->addWidget(hint, row++, 0, 1, 3);

    fileNamesCheck = Named(new QCheckBox(UiText(TextId::kFilterFileNames), &dlg), "fileNamesCheck");
    fileNames = Named(new QLineEdit(&dlg), "fileNamesEdit");
    grid->addWidget(fileNamesCheck, row, 0);
    grid->addWidget(fileNames, row++, 1, 1, 2);

    // Each date row puts the tick in column 0, a calendar date picker in column 1 and an HH:mm:ss
    // time picker in column 2, then moves down one row.
    const auto addDateRow = [&](QCheckBox*& check, TextId text, const char* checkName,
                                QDateEdit*& date, const char* dateName, QTimeEdit*& time,
                                const char* timeName) {
        check = Named(new QCheckBox(UiText(text), &dlg), checkName);
        date = Named(new QDateEdit(&dlg), dateName);
        date->setCalendarPopup(true);
        time = Named(new QTimeEdit(&dlg), timeName);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        grid->addWidget(check, row, 0);
        grid->addWidget(date, row, 1);
        grid->addWidget(time, row++, 2);
    };
    addDateRow(minTimeCheck, TextId::kFilterMinTime, "minTimeCheck", minDate, "minDatePicker",
               minTime, "minTimePicker");
    addDateRow(maxTimeCheck, TextId::kFilterMaxTime, "maxTimeCheck", maxDate, "maxDatePicker",
               maxTime, "maxTimePicker");

    // The caller creates the value widget first. The unit combo is filled from unitTexts in order,
    // so its index is the unit index that FilterEditRules converts from and to.
    const auto addValueRow = [&](QCheckBox*& check, TextId text, const char* checkName,
                                 QWidget* value, QComboBox*& unit, const char* unitName,
                                 const auto& unitTexts) {
        check = Named(new QCheckBox(UiText(text), &dlg), checkName);
        unit = Named(new QComboBox(&dlg), unitName);
        for (TextId unitText : unitTexts)
            unit->addItem(UiText(unitText));
        grid->addWidget(check, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(unit, row++, 2);
    };
    const auto makeAgeCombo = [&](const char* comboName) {
        auto* combo = Named(new QComboBox(&dlg), comboName);
        // Editable, so a number outside kAgeChoices can be typed; the validator accepts digits
        // only.
        combo->setEditable(true);
        for (const char* choice : kAgeChoices)
            combo->addItem(QString::fromLatin1(choice));
        combo->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), combo));
        return combo;
    };
    const auto makeSizeEdit = [&](const char* editName) {
        auto* edit = Named(new QLineEdit(&dlg), editName);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    };
    minAge = makeAgeCombo("minAgeCombo");
    addValueRow(minAgeCheck, TextId::kFilterMinAge, "minAgeCheck", minAge, minAgeUnit, "minAgeUnit",
                FilterEditRules::kAgeUnitTexts);
    maxAge = makeAgeCombo("maxAgeCombo");
    addValueRow(maxAgeCheck, TextId::kFilterMaxAge, "maxAgeCheck", maxAge, maxAgeUnit, "maxAgeUnit",
                FilterEditRules::kAgeUnitTexts);
    minSize = makeSizeEdit("minSizeEdit");
    addValueRow(minSizeCheck, TextId::kFilterMinSize, "minSizeCheck", minSize, minSizeUnit,
                "minSizeUnit", FilterEditRules::kSizeUnitTexts);
    maxSize = makeSizeEdit("maxSizeEdit");
    addValueRow(maxSizeCheck, TextId::kFilterMaxSize, "maxSizeCheck", maxSize, maxSizeUnit,
                "maxSizeUnit", FilterEditRules::kSizeUnitTexts);

    attributesCheck =
        Named(new QCheckBox(UiText(TextId::kFilterAttributes), &dlg), "attributesCheck");
    archive = Named(new QCheckBox(UiText(TextId::kAttributeArchive), &dlg), "archiveCheck");
    hidden = Named(new QCheckBox(UiText(TextId::kAttributeHidden), &dlg), "hiddenCheck");
    system = Named(new QCheckBox(UiText(TextId::kAttributeSystem), &dlg), "systemCheck");
    readOnly = Named(new QCheckBox(UiText(TextId::kAttributeReadOnly), &dlg), "readOnlyCheck");
    auto* attributeBoxes = new QGridLayout();
    attributeBoxes->addWidget(archive, 0, 0);
    attributeBoxes->addWidget(hidden, 0, 1);
    attributeBoxes->addWidget(system, 1, 0);
    attributeBoxes->addWidget(readOnly, 1, 1);
    // AlignTop keeps the tick level with the first row of the two-row attribute grid.
    grid->addWidget(attributesCheck, row, 0, Qt::AlignTop);
    grid->addLayout(attributeBoxes, row++, 1, 1, 2);
    // Only column 1 takes the extra width, so the units and time pickers keep their size.
    grid->setColumnStretch(1, 1);

    auto* buttons = CreateOkCancelButtons(&dlg);

    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // clicked fires on user clicks but not on setChecked, so SetChecks inside ApplyInterlocks does
    // not call ApplyInterlocks again.
    for (QCheckBox* check : {fileNamesCheck, minTimeCheck, maxTimeCheck, minAgeCheck, maxAgeCheck,
                             minSizeCheck, maxSizeCheck, attributesCheck})
        QObject::connect(check, &QCheckBox::clicked, &dlg, [this] { ApplyInterlocks(); });
}

void CEditFilterDlg::Impl::Show() {
    name->setText(QString::fromStdString(filter.name));
    // Ticks come from the option bits and pass through the date/age interlock before they are
    // shown, so a stored filter that has both kinds opens with the conflict already resolved.
    FilterOptionChecks checks = FilterOptionChecks::FromOptions(filter.options);
    FilterEditRules::ApplyDateAgeInterlock(checks);
    SetChecks(checks);
    // Values are shown for every option, ticked or not, so ticking one reveals its stored value.
    fileNames->setText(QString::fromStdString(filter.GetFileNames()));
    minDate->setDate(ToQDate(filter.minTime));
    minTime->setTime(ToQTime(filter.minTime));
    maxDate->setDate(ToQDate(filter.maxTime));
    maxTime->setTime(ToQTime(filter.maxTime));
    const auto showAge = [](const CDateTimeSpan& age, QComboBox* value, QComboBox* unit) {
        // AgeToValueAndUnit chooses a number and a unit index; the index is a position in
        // kAgeUnitTexts, as the unit combo is filled from that list.
        const ValueAndUnit shown = FilterEditRules::AgeToValueAndUnit(age);
        value->setEditText(QString::number(shown.value));
        unit->setCurrentIndex(shown.unit);
    };
    showAge(filter.minAge, minAge, minAgeUnit);
    showAge(filter.maxAge, maxAge, maxAgeUnit);
    const auto showSize = [](std::int64_t bytes, QLineEdit* value, QComboBox* unit) {
        const ValueAndUnit shown = FilterEditRules::SizeToValueAndUnit(bytes);
        value->setText(QString::number(shown.value));
        unit->setCurrentIndex(shown.unit);
    };
    showSize(filter.minSize, minSize, minSizeUnit);
    showSize(filter.maxSize, maxSize, maxSizeUnit);
    archive->setChecked((filter.attributes & kFileAttributeArchive) != 0);
    hidden->setChecked((filter.attributes & kFileAttributeHidden) != 0);
    system->setChecked((filter.attributes & kFileAttributeSystem) != 0);
    readOnly->setChecked((filter.attributes & kFileAttributeReadOnly) != 0);
    // On opening this sets the enabled states. The ticks were already interlocked above, so
    // running the interlock again changes nothing.
    ApplyInterlocks();
}

FilterOptionChecks CEditFilterDlg::Impl::Checks() const {
    FilterOptionChecks checks;
    checks.fileNames = fileNamesCheck->isChecked();
    checks.minTime = minTimeCheck->isChecked();
    checks.maxTime = maxTimeCheck->isChecked();
    checks.minAge = minAgeCheck->isChecked();
    checks.maxAge = maxAgeCheck->isChecked();
    checks.minSize = minSizeCheck->isChecked();
    checks.maxSize = maxSizeCheck->isChecked();
    checks.attributes = attributesCheck->isChecked();
    return checks;
}

void CEditFilterDlg::Impl::SetChecks(const FilterOptionChecks& checks) {
    fileNamesCheck->setChecked(checks.fileNames);
    minTimeCheck->setChecked(checks.minTime);
    maxTimeCheck->setChecked(checks.maxTime);
    minAgeCheck->setChecked(checks.minAge);
    maxAgeCheck->setChecked(checks.maxAge);
    minSizeCheck->setChecked(checks.minSize);
    maxSizeCheck->setChecked(checks.maxSize);
    attributesCheck->setChecked(checks.attributes);
}

void CEditFilterDlg::Impl::ApplyInterlocks() {
    // Reads the ticks, resolves the interlock, writes the result back, and then works out the
    // enabled states from the resolved ticks.
    FilterOptionChecks checks = Checks();
    FilterEditRules::ApplyDateAgeInterlock(checks);
    SetChecks(checks);
    const FilterControlStates states = FilterEditRules::ControlStates(checks);
    fileNames->setEnabled(states.namesEdit);
    minDate->setEnabled(states.minTimePickers);
    minTime->setEnabled(states.minTimePickers);
    maxDate->setEnabled(states.maxTimePickers);
    maxTime->setEnabled(states.maxTimePickers);
    minAge->setEnabled(states.minAgeValue);
    minAgeUnit->setEnabled(states.minAgeValue);
    maxAge->setEnabled(states.maxAgeValue);
    maxAgeUnit->setEnabled(states.maxAgeValue);
    minSize->setEnabled(states.minSizeValue);
    minSizeUnit->setEnabled(states.minSizeValue);
    maxSize->setEnabled(states.maxSizeValue);
    maxSizeUnit->setEnabled(states.maxSizeValue);
    for (QCheckBox* box : {archive, hidden, system, readOnly})
        box->setEnabled(states.attributeBoxes);
    // The date and age ticks can themselves be disabled, which shows the user that the two kinds
    // exclude each other.
    minTimeCheck->setEnabled(states.dateChecks);
    maxTimeCheck->setEnabled(states.dateChecks);
    minAgeCheck->setEnabled(states.ageChecks);
    maxAgeCheck->setEnabled(states.ageChecks);
}

void CEditFilterDlg::Impl::Read() {
    // Reset first, so any field not set below falls back to its reset value instead of keeping the
    // original's.
    filter.Reset();
    filter.name = name->text().toStdString();
    const FilterOptionChecks checks = Checks();
    std::uint32_t options = 0;
    if (checks.fileNames)
        options |= CFileFilter::kFileNames;
    // Values are stored whether or not their tick is on; only the bits in options decide which of
    // them take effect.
    filter.SetFileNames(fileNames->text().toStdString());
    if (checks.minTime)
        options |= CFileFilter::kMinTime;
    if (checks.maxTime)
        options |= CFileFilter::kMaxTime;
    filter.minTime = FromPickers(*minDate, *minTime);
    filter.maxTime = FromPickers(*maxDate, *maxTime);
    // Age bits are set only when neither date tick is on. For example, with minTime and minAge
    // both ticked, only kMinTime is set, although minAge is still stored.
    if (!checks.minTime && !checks.maxTime) {
        if (checks.minAge)
            options |= CFileFilter::kMinAge;
        if (checks.maxAge)
            options |= CFileFilter::kMaxAge;
    }
    // ParseNumber reads the typed number, and the unit index of the combo selects the unit that
    // AgeFromValueAndUnit scales it by.
    filter.minAge = FilterEditRules::AgeFromValueAndUnit(
        FilterEditRules::ParseNumber(minAge->currentText().toStdString()),
        minAgeUnit->currentIndex());
    filter.maxAge = FilterEditRules::AgeFromValueAndUnit(
        FilterEditRules::ParseNumber(maxAge->currentText().toStdString()),
        maxAgeUnit->currentIndex());
    if (checks.minSize)
        options |= CFileFilter::kMinSize;
    if (checks.maxSize)
        options |= CFileFilter::kMaxSize;
    // Sizes are converted in the same way, with the index of the size unit combo.
    filter.minSize = FilterEditRules::SizeFromValueAndUnit(
        FilterEditRules::ParseNumber(minSize->text().toStdString()), minSizeUnit->currentIndex());
    filter.maxSize = FilterEditRules::SizeFromValueAndUnit(
        FilterEditRules::ParseNumber(maxSize->text().toStdString()), maxSizeUnit->currentIndex());
    if (checks.attributes)
        options |= CFileFilter::kAttributes;
    // The attribute bits are collected even when kAttributes is off, in the same way as the other
    // values.
    std::uint32_t attributes = 0;
    attributes |= archive->isChecked() ? kFileAttributeArchive : 0u;
    attributes |= hidden->isChecked() ? kFileAttributeHidden : 0u;
    attributes |= system->isChecked() ? kFileAttributeSystem : 0u;
    attributes |= readOnly->isChecked() ? kFileAttributeReadOnly : 0u;
    filter.attributes = attributes;
    filter.options = options;
}

// Build must come before Show, because Show writes into the widgets that Build creates.
CEditFilterDlg::CEditFilterDlg(const CFileFilter& filter, QWidget* parent)
    : QDialog(parent), impl_(std::make_unique<Impl>(filter)) {
    setObjectName(QStringLiteral("editFilterDlg"));
    impl_->Build(*this);
    impl_->Show();
}

// Defined here, where Impl is a complete type, as std::unique_ptr needs in order to delete it.
CEditFilterDlg::~CEditFilterDlg() = default;

const CFileFilter& CEditFilterDlg::Filter() const {
    return impl_->filter;
}

void CEditFilterDlg::accept() {
    impl_->Read();
    // Read has already run, so after a refused OK the filter that Filter() returns holds the
    // widget values that failed the check.
    if (const TextId complaint = FilterEditRules::OkCheck(impl_->filter); complaint != TextId{}) {
        ShowMessageBox(this, UiText(complaint), TextId::kCaptionError, QMessageBox::Critical);
        return;
    }
    QDialog::accept();
}

}  // namespace vm

#include "moc_edit_filter_dlg.cpp"
