/*
 * Builds and runs the dialog that edits one action: a name row, an action sheet working on the
 * dialog's own copy of the mail accounts, and a condition group that is shown only when asked for.
 * The constructor fills every widget from the copies it takes. accept() gathers the name and the
 * sheet into a scratch action and validates it, and only on success writes it and the condition
 * into the members that the accessors return.
 */
#include "ui/actions/edit_action_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "job/action_validation.h"
#include "ui/actions/action_condition_group.h"
#include "ui/actions/action_sheet.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ok_cancel_buttons.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {}  // namespace

CEditActionDlg::CEditActionDlg(const CAction& action, const CMailAccountMap& accounts,
                               bool withCondition, const CActionCondition& condition,
                               QWidget* parent)
    : QDialog(parent),
      action_(action),
      accounts_(accounts),
      condition_(condition),
      withCondition_(withCondition) {
    setObjectName(QStringLiteral("editActionDlg"));
    setWindowTitle(UiText(TextId::kEditActionCaption));

    name_ = new QLineEdit(QString::fromStdString(action.name), this);
    name_->setObjectName(QStringLiteral("actionNameEdit"));
    auto* nameLabel = new QLabel(UiText(TextId::kActionNameLabel), this);
    nameLabel->setBuddy(name_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);

    // The sheet is handed the member copy accounts_, not the caller's map, so it works on the same
    // map that Accounts() returns.
    sheet_ = new CActionSheet(accounts_, this);
    sheet_->ShowAction(action_);

    conditionGroup_ = new CActionConditionGroup(this);
    conditionGroup_->SetCondition(condition_);
    // The group is built and laid out even when hidden, so conditionGroup_ is never null after the
    // constructor.
    conditionGroup_->setVisible(withCondition);

    auto* buttons = CreateOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(sheet_, 1);
    layout->addWidget(conditionGroup_);
    layout->addWidget(buttons);
    // Without the condition the window is as much lower as the group is high
    // (sized from the hint, which adjustSize would cap at the screen).
    resize(sizeHint());
}

void CEditActionDlg::accept() {
    // Starting from action_ keeps every field that the name box and the sheet do not store. A
    // refused OK leaves action_ untouched.
    CAction edited = action_;
    edited.name = name_->text().toStdString();
    sheet_->StoreAction(edited);
    // Without the group, the stored condition passes through unchanged and the validator gets
    // null, so only the action itself is checked.
    const CActionCondition condition = withCondition_ ? conditionGroup_->Condition() : condition_;
    const TextId message = ValidateAction(edited, withCondition_ ? &condition : nullptr);
    if (message != TextId{}) {
        ShowMessageBox(this, UiText(message), TextId::kCaptionError, QMessageBox::Warning);
        return;
    }
    action_ = edited;
    condition_ = condition;
    QDialog::accept();
}

}  // namespace vm
