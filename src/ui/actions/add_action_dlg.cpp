/*
 * Lets the user pick an action from a combo of action names, sorted without regard to case, with a
 * description of the selection, and New, Edit and Delete buttons that change the dialog's own
 * copies of the action map and the mail account map. When `withCondition` is set, a condition
 * group is shown and accept validates it. Accept records the chosen action's guid and the
 * condition in selectedGuid_ and condition_ before closing the dialog.
 */
#include "ui/actions/add_action_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "job/action_validation.h"
#include "presentation/actions/action_list_rules.h"
#include "ui/actions/action_condition_group.h"
#include "ui/actions/edit_action_dlg.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ok_cancel_buttons.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

QPushButton* Button(TextId text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

CAddActionDlg::CAddActionDlg(const CActionMap& actions, const CMailAccountMap& accounts,
                             bool withCondition, QWidget* parent)
    : QDialog(parent), actions_(actions), accounts_(accounts), withCondition_(withCondition) {
    setObjectName(QStringLiteral("addActionDlg"));
    setWindowTitle(UiText(TextId::kAddActionCaption));

    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("actionCombo"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // At least 24 characters wide, however short the names are.
    combo_->setMinimumContentsLength(24);
    auto* actionLabel = new QLabel(UiText(TextId::kActionLabel), this);
    actionLabel->setBuddy(combo_);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("actionDescription"));
    description_->setWordWrap(true);
    QPushButton* newButton = Button(TextId::kActionNew, "actionNew", this);
    edit_ = Button(TextId::kActionEdit, "actionEdit", this);
    delete_ = Button(TextId::kActionDelete, "actionDelete", this);

    auto* top = new QGridLayout;
    top->addWidget(actionLabel, 0, 0);
    top->addWidget(description_, 0, 1);
    // The combo spans both columns on the row below the label and the description.
    top->addWidget(combo_, 1, 0, 1, 2);
    auto* actionButtons = new QHBoxLayout;
    actionButtons->addStretch(1);
    actionButtons->addWidget(newButton);
    actionButtons->addWidget(edit_);
    actionButtons->addWidget(delete_);
    top->addLayout(actionButtons, 2, 0, 1, 2);
    top->setColumnStretch(1, 1);

    conditionGroup_ = new CActionConditionGroup(this);
    // A hidden group takes no space in the layout.
    conditionGroup_->setVisible(withCondition);

    auto* buttons = CreateOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(conditionGroup_);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Keeps the description in step with the user's choice.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { ShowDescription(); });
    connect(newButton, &QPushButton::clicked, this, [this] { NewAction(); });
    connect(edit_, &QPushButton::clicked, this, [this] { EditAction(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteAction(); });
    // An empty name selects the first action, or nothing when there are none.
    FillActions(QString());
    // Wide enough for an action's description on one or two lines.
    setMinimumWidth(fontMetrics().averageCharWidth() * 56);
    // Without the condition the window is as much lower as the group is high
    // (sized from the hint, which adjustSize would cap at the screen).
    resize(sizeHint());
}

// Signals are blocked while the combo is cleared and refilled, so ShowDescription runs once at the
// end instead of for each step; the combo and the Edit and Delete buttons are disabled while there
// are no actions.
void CAddActionDlg::FillActions(const QString& name) {
    QStringList names;
    for (const auto& [guid, action] : actions_)
        names.append(QString::fromStdString(action.name));
    names.sort(Qt::CaseInsensitive);
    {
        const QSignalBlocker blocker(combo_);
        combo_->clear();
        combo_->addItems(names);
        const int index = combo_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo_->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    }
    combo_->setEnabled(!actions_.empty());
    edit_->setEnabled(!actions_.empty());
    delete_->setEnabled(!actions_.empty());
    ShowDescription();
}

// Null when nothing is selected or when the shown name is not in the map.
const CAction* CAddActionDlg::SelectedAction() const {
    if (combo_->currentIndex() < 0)
        return nullptr;
    return actions_.GetByName(combo_->currentText().toStdString());
}

void CAddActionDlg::ShowDescription() {
    // Also called with null when nothing is selected.
    description_->setText(QString::fromStdString(Description(SelectedAction())));
}

void CAddActionDlg::NewAction() {
    // The edit dialog starts from an empty action and the dialog's copy of the accounts.
    CEditActionDlg dialog(CAction(), accounts_, false, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Takes back the accounts, since they can be changed inside the edit dialog.
    accounts_ = dialog.Accounts();
    StoreNewItem(actions_, dialog.Action());
    FillActions(QString::fromStdString(dialog.Action().name));
}

void CAddActionDlg::EditAction() {
    const CAction* action = SelectedAction();
    if (action == nullptr)
        return;
    CEditActionDlg dialog(*action, accounts_, false, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    accounts_ = dialog.Accounts();
    actions_.AddOrReplace(dialog.Action());
    FillActions(QString::fromStdString(dialog.Action().name));
}

void CAddActionDlg::DeleteAction() {
    const CAction* action = SelectedAction();
    if (action == nullptr)
        return;
    // The guid is copied because `action` points into the map being changed.
    actions_.RemoveByGuid(std::string(action->guid));
    FillActions(QString());
}

// Without a condition group, a default condition is stored and nothing is validated.
void CAddActionDlg::accept() {
    const CActionCondition condition =
        withCondition_ ? conditionGroup_->Condition() : CActionCondition{};
    if (withCondition_) {
        // An empty TextId means the condition is valid; otherwise the message is shown and the
        // dialog stays open.
        if (const TextId message = ValidateCondition(condition); message != TextId{}) {
            ShowMessageBox(this, UiText(message), TextId::kCaptionError, QMessageBox::Warning);
            return;
        }
    }
    const CAction* action = SelectedAction();
    // With no action selected, an empty guid is recorded and the dialog still closes as accepted.
    selectedGuid_ = action != nullptr ? action->guid : std::string();
    condition_ = condition;
    QDialog::accept();
}

}  // namespace vm
