#pragma once

#include <QDialog>
#include <string>

#include "job/action_condition.h"
#include "job/action_map.h"
#include "job/mail_account_map.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vm {

class CActionConditionGroup;

// "Add Action": picks one of the job's actions for a list, and creates,
// edits and deletes actions on the way. It works on its own copies of the
// action and account maps, which the caller takes over only after OK.
class CAddActionDlg : public QDialog {
public:
    CAddActionDlg(const CActionMap& actions, const CMailAccountMap& accounts, bool withCondition,
                  QWidget* parent = nullptr);

    const CActionMap& Actions() const { return actions_; }
    const CMailAccountMap& Accounts() const { return accounts_; }
    // The GUID of the chosen action; empty when there was none to choose.
    const std::string& SelectedGuid() const { return selectedGuid_; }
    const CActionCondition& Condition() const { return condition_; }

    void accept() override;

private:
    // Fills the combo and selects `name` (the first action when it is not there).
    void FillActions(const QString& name);
    void ShowDescription();
    const CAction* SelectedAction() const;
    void NewAction();
    void EditAction();
    void DeleteAction();

    CActionMap actions_;
    CMailAccountMap accounts_;
    bool withCondition_;
    std::string selectedGuid_;
    CActionCondition condition_;
    QComboBox* combo_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    CActionConditionGroup* conditionGroup_ = nullptr;
};

}  // namespace vm
