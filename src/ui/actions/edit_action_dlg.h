#pragma once

#include <QDialog>

#include "job/action.h"
#include "job/action_condition.h"
#include "job/mail_account_map.h"

class QLineEdit;

namespace vm {

class CActionConditionGroup;
class CActionSheet;

// "Edit Action": the name, the action sheet and, for a post-backup entry,
// the condition. It edits its own copies of the action and of the mail
// accounts; OK checks the action and closes only when it is valid.
class CEditActionDlg : public QDialog {
public:
    CEditActionDlg(const CAction& action, const CMailAccountMap& accounts, bool withCondition,
                   const CActionCondition& condition = {}, QWidget* parent = nullptr);

    const CAction& Action() const { return action_; }
    const CMailAccountMap& Accounts() const { return accounts_; }
    const CActionCondition& Condition() const { return condition_; }

    void accept() override;

private:
    CAction action_;
    CMailAccountMap accounts_;
    CActionCondition condition_;
    bool withCondition_;
    QLineEdit* name_ = nullptr;
    CActionSheet* sheet_ = nullptr;
    CActionConditionGroup* conditionGroup_ = nullptr;
};

}  // namespace vm
