/*
 * Builds two identical groups of controls, one for the backup confirmation and one for the cleanup
 * confirmation, from the GroupTexts tables. Each Group moves its controls to and from one
 * CBackupJob::Confirmation in Show and Store. UpdateEnabling applies ConfirmationEnablingFor to a
 * group; it runs at construction, on each toggle of the two main checks, and after ShowJob. Store
 * turns the typed seconds into a number and rewrites the box when the stored number differs from
 * what was typed.
 */
#include "ui/job_settings/settings_confirmations_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "job/backup_job.h"
#include "presentation/job_settings/confirmation_page_rules.h"
#include "presentation/widgets/leading_number.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// The texts and object-name prefix of one group; the backup and the cleanup
// group differ only in these.
struct GroupTexts {
    const char* prefix;
    TextId title;
    TextId showList;
    TextId showAlways;
    TextId autoContinue;
    std::array<TextId, 3> actions;  // cancel the run, skip the phase, continue
};

constexpr GroupTexts kBackupTexts{
    "backup",
    TextId::kBackupConfirmationGroup,
    TextId::kBackupShowList,
    TextId::kBackupShowAlways,
    TextId::kBackupAutoContinue,
    {TextId::kBackupTimeoutCancel, TextId::kBackupTimeoutSkip, TextId::kBackupTimeoutContinue}};
// The cancel text is shared with the backup group; only skip and continue have cleanup texts of
// their own.
constexpr GroupTexts kCleanupTexts{
    "cleanup",
    TextId::kCleanupConfirmationGroup,
    TextId::kCleanupShowList,
    TextId::kCleanupShowAlways,
    TextId::kCleanupAutoContinue,
    {TextId::kBackupTimeoutCancel, TextId::kCleanupTimeoutSkip, TextId::kCleanupTimeoutContinue}};

// The countdown lengths offered; any other number may be typed.
constexpr std::array<int, 8> kSecondsChoices{5, 10, 15, 30, 60, 120, 300, 600};

// Joins the group prefix and a control name: "backup" and "ShowList" give "backupShowList".
QString Name(const GroupTexts& texts, const char* control) {
    return QString::fromLatin1(texts.prefix) + QString::fromLatin1(control);
}

}  // namespace

// The controls of one group; radio ids 0, 1 and 2 are the values stored in autoContinueAction, in
// the order of GroupTexts::actions.
struct CSettingsConfirmationsPage::Group {
    QGroupBox* box = nullptr;
    QCheckBox* showList = nullptr;
    QCheckBox* showAlways = nullptr;
    QCheckBox* autoContinue = nullptr;
    QComboBox* seconds = nullptr;
    QLabel* secondsLabel = nullptr;
    QButtonGroup* actions = nullptr;
    std::array<QRadioButton*, 3> actionRadios{};

    Group(const GroupTexts& texts, QWidget* parent);
    void Show(const CBackupJob::Confirmation& confirmation);
    void Store(CBackupJob::Confirmation& confirmation);
};

CSettingsConfirmationsPage::Group::Group(const GroupTexts& texts, QWidget* parent) {
    box = new QGroupBox(UiText(texts.title), parent);
    box->setObjectName(Name(texts, "Group"));

    showList = new QCheckBox(UiText(texts.showList), box);
    showList->setObjectName(Name(texts, "ShowList"));
    showAlways = new QCheckBox(UiText(texts.showAlways), box);
    showAlways->setObjectName(Name(texts, "ShowAlways"));
    autoContinue = new QCheckBox(UiText(texts.autoContinue), box);
    autoContinue->setObjectName(Name(texts, "AutoContinue"));

    seconds = new QComboBox(box);
    seconds->setObjectName(Name(texts, "Seconds"));
    seconds->setEditable(true);
    // Editable so that any number can be typed; NoInsert keeps typed values out of the list of
    // choices.
    seconds->setInsertPolicy(QComboBox::NoInsert);
    for (int choice : kSecondsChoices)
        seconds->addItem(QString::number(choice));
    // Room for "7200" and the arrow, not more.
    seconds->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    seconds->setMinimumContentsLength(5);
    secondsLabel = new QLabel(UiText(TextId::kSeconds), box);
    secondsLabel->setObjectName(Name(texts, "SecondsLabel"));
    secondsLabel->setBuddy(seconds);

    actions = new QButtonGroup(box);
    static constexpr std::array<const char*, 3> kActionNames{"ActionCancel", "ActionSkip",
                                                             "ActionContinue"};
    for (int i = 0; i < 3; ++i) {
        actionRadios[i] = new QRadioButton(UiText(texts.actions[i]), box);
        actionRadios[i]->setObjectName(Name(texts, kActionNames[i]));
        // Each radio's id is its index, which checkedId returns in Store.
        actions->addButton(actionRadios[i], i);
    }

    // The dependent controls stand indented below the check they need.
    const int indent = box->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                       box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(showList);
    auto* dependent = new QVBoxLayout;
    // The indent is a check's indicator width plus its label spacing, so the indented controls
    // start where the check's text starts.
    dependent->setContentsMargins(indent, 0, 0, 0);
    dependent->addWidget(showAlways);
    auto* countdownRow = new QHBoxLayout;
    countdownRow->addWidget(autoContinue);
    countdownRow->addWidget(seconds);
    countdownRow->addWidget(secondsLabel);
    countdownRow->addStretch(1);
    dependent->addLayout(countdownRow);
    auto* actionColumn = new QVBoxLayout;
    actionColumn->setContentsMargins(indent, 0, 0, 0);
    for (QRadioButton* radio : actionRadios)
        actionColumn->addWidget(radio);
    dependent->addLayout(actionColumn);
    layout->addLayout(dependent);
}

void CSettingsConfirmationsPage::Group::Show(const CBackupJob::Confirmation& confirmation) {
    showList->setChecked(confirmation.confirm);
    showAlways->setChecked(confirmation.confirmAlways);
    autoContinue->setChecked(confirmation.autoContinue);
    seconds->setEditText(QString::number(confirmation.autoContinueSeconds));
    // A value outside the three leaves none of them ticked.
    actions->setExclusive(false);
    // An exclusive group cannot leave every radio unticked, so exclusivity is off while the ticks
    // are set and back on afterwards.
    for (int i = 0; i < 3; ++i)
        actionRadios[i]->setChecked(i == confirmation.autoContinueAction);
    actions->setExclusive(true);
}

void CSettingsConfirmationsPage::Group::Store(CBackupJob::Confirmation& confirmation) {
    confirmation.confirm = showList->isChecked();
    confirmation.confirmAlways = showAlways->isChecked();
    confirmation.autoContinue = autoContinue->isChecked();
    const std::string text = seconds->currentText().toStdString();
    confirmation.autoContinueSeconds = ConfirmationSeconds(text);
    // ConfirmationSeconds decides the stored number, and LeadingNumber reads the number the text
    // starts with; when the two differ, the box is rewritten to show what was stored.
    if (confirmation.autoContinueSeconds != LeadingNumber(text))
        seconds->setEditText(QString::number(confirmation.autoContinueSeconds));
    // With no radio ticked, checkedId is -1 and the stored autoContinueAction is kept.
    const int action = actions->checkedId();
    if (action >= 0)
        confirmation.autoContinueAction = action;
}

// The groups are built in the initializer list so their boxes exist when the layout adds them.
CSettingsConfirmationsPage::CSettingsConfirmationsPage(QWidget* parent)
    : QWidget(parent),
      backup_(std::make_unique<Group>(kBackupTexts, this)),
      cleanup_(std::make_unique<Group>(kCleanupTexts, this)) {
    setObjectName(QStringLiteral("confirmationsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(backup_->box);
    layout->addWidget(cleanup_->box);
    layout->addStretch(1);
    // The seconds boxes of both groups stand one above the other.
    const int checkWidth = std::max(backup_->autoContinue->sizeHint().width(),
                                    cleanup_->autoContinue->sizeHint().width());
    // Giving both auto-continue checks the wider of their two widths puts both seconds boxes at
    // the same horizontal position.
    backup_->autoContinue->setMinimumWidth(checkWidth);
    cleanup_->autoContinue->setMinimumWidth(checkWidth);

    // Each toggle re-runs the rules for its own group; the captured pointer refers to a group that
    // the page owns. The first call sets the enabling before any job is shown.
    for (Group* group : {backup_.get(), cleanup_.get()}) {
        connect(group->showList, &QCheckBox::toggled, this,
                [this, group] { UpdateEnabling(*group); });
        connect(group->autoContinue, &QCheckBox::toggled, this,
                [this, group] { UpdateEnabling(*group); });
        UpdateEnabling(*group);
    }
}

CSettingsConfirmationsPage::~CSettingsConfirmationsPage() = default;

void CSettingsConfirmationsPage::ShowJob(const CBackupJob& job) {
    backup_->Show(job.backupConfirmation);
    cleanup_->Show(job.cleanupConfirmation);
    // Explicit calls make the enabling follow the shown values whether or not setChecked emitted
    // toggled.
    UpdateEnabling(*backup_);
    UpdateEnabling(*cleanup_);
}

void CSettingsConfirmationsPage::StoreJob(CBackupJob& job) {
    backup_->Store(job.backupConfirmation);
    cleanup_->Store(job.cleanupConfirmation);
}

// Only the two main checks decide: one rule enables the always and auto-continue checks together,
// and the other enables the seconds box, its label and the three radios together.
void CSettingsConfirmationsPage::UpdateEnabling(Group& group) {
    const ConfirmationEnabling enabling =
        ConfirmationEnablingFor(group.showList->isChecked(), group.autoContinue->isChecked());
    group.showAlways->setEnabled(enabling.showAlwaysAndAutoContinue);
    group.autoContinue->setEnabled(enabling.showAlwaysAndAutoContinue);
    group.seconds->setEnabled(enabling.countdown);
    group.secondsLabel->setEnabled(enabling.countdown);
    for (QRadioButton* radio : group.actionRadios)
        radio->setEnabled(enabling.countdown);
}

}  // namespace vm

// The meta-object code of the page is compiled here, with the page, so that
// linking it needs nothing else from the window layer.
#include "moc_settings_confirmations_page.cpp"  // NOLINT(bugprone-suspicious-include)
