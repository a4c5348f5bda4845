#pragma once

#include <QWidget>

#include "job/action.h"
#include "job/mail_account_map.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vm {

// The "Send Mail" page of the action sheet: the account (with buttons that
// create, edit and delete accounts in the map the page is given), the
// encoding, the receivers and the content.
class CActionMailPage : public QWidget {
public:
    CActionMailPage(CMailAccountMap& accounts, QWidget* parent = nullptr);

    void ShowAction(const CAction& action);
    void StoreAction(CAction& action) const;

private:
    // Fills the account combo and selects `name` (the first one when it is
    // not there).
    void FillAccounts(const QString& name);
    void NewAccount();
    void EditAccount();
    void DeleteAccount();

    CMailAccountMap& accounts_;
    QComboBox* account_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QLineEdit* receiver_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QCheckBox* attachLog_ = nullptr;
    QCheckBox* zipped_ = nullptr;
};

}  // namespace vm
