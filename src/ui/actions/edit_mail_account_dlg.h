#pragma once

#include <QDialog>

#include "actions/smtp_client.h"
#include "job/mail_account.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vm {

class CPwdEdit;

// "Edit Mail Account": the sender, the server with its port and security,
// and the login. OK closes only for a valid account; "Send Test Mail"
// sends a mail with the fields as they are, on a worker thread while the
// window waits with the wait cursor.
class CEditMailAccountDlg : public QDialog {
public:
    CEditMailAccountDlg(const CMailAccount& account, QWidget* parent = nullptr);

    // The account with the fields as the user left them (GUID unchanged).
    CMailAccount Account() const;

    // How test mails connect (tests shorten the time-outs).
    void SetSmtpOptions(SmtpClientOptions options) { smtpOptions_ = std::move(options); }

    void accept() override;

private:
    void SendTestMail();

    CMailAccount account_;
    SmtpClientOptions smtpOptions_;
    // The receiver of the previous test mail while the dialog is open.
    QString testReceiver_;
    QLineEdit* accountName_ = nullptr;
    QLineEdit* senderName_ = nullptr;
    QLineEdit* senderAddress_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* port_ = nullptr;
    QComboBox* security_ = nullptr;
    QCheckBox* authentication_ = nullptr;
    QLineEdit* userName_ = nullptr;
    CPwdEdit* password_ = nullptr;
    QCheckBox* secureAuthentication_ = nullptr;
};

}  // namespace vm
