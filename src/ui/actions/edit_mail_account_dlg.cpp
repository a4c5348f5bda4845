/*
 * Runs the mail-account editor. It copies the account, lays the fields out in sender, server and
 * login groups, and rebuilds a CMailAccount from the widgets in Account() each time one is needed.
 * OK and "Send Test Mail" both validate that rebuilt account first, and on a broken rule they show
 * the message instead of going on. A test mail first asks for a receiver. It is then sent from a
 * worker thread while a local event loop keeps the window painting; the worker posts a quit to
 * that loop, and the result comes up in a message box.
 */
#include "ui/actions/edit_mail_account_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <thread>

#include "actions/mail_sender.h"
#include "presentation/actions/action_list_rules.h"
#include "presentation/widgets/leading_number.h"
#include "ui/actions/send_test_mail_dlg.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ok_cancel_buttons.h"
#include "ui/widgets/pwd_edit.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// Item i of the security combo shows kSecurityTexts[i]. SecurityChoiceIndex and SecurityOfChoice
// translate between these indexes and security values, so this order must match theirs.
constexpr TextId kSecurityTexts[] = {
    TextId::kMailSecurityNone, TextId::kMailSecurityStartTls,
    TextId::kMailSecuritySslTls};  // in the order of kSecurityChoices

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Shows the first broken rule of the account; true when there is none.
bool CheckAccount(QWidget* parent, const CMailAccount& account) {
    // A default-constructed TextId means every rule holds; anything else is the text of the first
    // broken rule.
    const TextId message = ValidateMailAccount(account);
    if (message == TextId{})
        return true;
    ShowMessageBox(parent, UiText(message), TextId::kCaptionError, QMessageBox::Warning);
    return false;
}

}  // namespace

CEditMailAccountDlg::CEditMailAccountDlg(const CMailAccount& account, QWidget* parent)
    : QDialog(parent), account_(account) {
    setObjectName(QStringLiteral("editMailAccountDlg"));
    setWindowTitle(UiText(TextId::kEditAccountCaption));

    accountName_ = Edit("accountNameEdit", this);
    senderName_ = Edit("senderNameEdit", this);
    senderAddress_ = Edit("senderAddressEdit", this);
    server_ = Edit("serverEdit", this);
    port_ = Edit("portEdit", this);
    // The validator lets only digits be typed, and an empty box is allowed. Account() turns the
    // text into a number with LeadingNumber.
    port_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
    // Nine zero widths are enough for any port number, which keeps the box from stretching across
    // the form.
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
    security_ = new QComboBox(this);
    security_->setObjectName(QStringLiteral("securityCombo"));
    for (TextId text : kSecurityTexts)
        security_->addItem(UiText(text));
    authentication_ = new QCheckBox(UiText(TextId::kAuthenticationRequired), this);
    authentication_->setObjectName(QStringLiteral("authenticationCheck"));
    userName_ = Edit("userNameEdit", this);
    password_ = new CPwdEdit(this);
    password_->setObjectName(QStringLiteral("passwordEdit"));
    secureAuthentication_ = new QCheckBox(UiText(TextId::kSecureAuthentication), this);
    secureAuthentication_->setObjectName(QStringLiteral("secureAuthenticationCheck"));

    auto* accountForm = new QFormLayout;
    accountForm->addRow(UiText(TextId::kAccountNameLabel), accountName_);

    auto* senderBox = new QGroupBox(UiText(TextId::kSenderGroup), this);
    senderBox->setObjectName(QStringLiteral("senderGroup"));
    auto* senderForm = new QFormLayout(senderBox);
    senderForm->addRow(UiText(TextId::kSenderNameLabel), senderName_);
    senderForm->addRow(UiText(TextId::kMailAddressLabel), senderAddress_);

    auto* serverBox = new QGroupBox(UiText(TextId::kMailServerGroup), this);
    serverBox->setObjectName(QStringLiteral("serverGroup"));
    auto* serverForm = new QFormLayout(serverBox);
    serverForm->addRow(UiText(TextId::kServerLabel), server_);
    serverForm->addRow(UiText(TextId::kPortLabel), port_);
    serverForm->addRow(UiText(TextId::kSecurityLabel), security_);

    auto* loginBox = new QGroupBox(UiText(TextId::kAuthenticationGroup), this);
    loginBox->setObjectName(QStringLiteral("authenticationGroup"));
    auto* loginForm = new QFormLayout(loginBox);
    loginForm->addRow(authentication_);
    loginForm->addRow(UiText(TextId::kUsernameLabel), userName_);
    loginForm->addRow(UiText(TextId::kAccountPasswordLabel), password_);
    loginForm->addRow(secureAuthentication_);

    auto* buttons = CreateOkCancelButtons(this);
    QPushButton* test =
        buttons->addButton(UiText(TextId::kSendTestMail), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("sendTestMailButton"));
    connect(test, &QPushButton::clicked, this, [this] { SendTestMail(); });

    // Room for a server name and a long mail address.
    accountName_->setMinimumWidth(accountName_->fontMetrics().averageCharWidth() * 36);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(accountForm);
    layout->addWidget(senderBox);
    layout->addWidget(serverBox);
    layout->addWidget(loginBox);
    layout->addStretch(1);
    layout->addWidget(buttons);

    accountName_->setText(QString::fromStdString(account.name));
    senderName_->setText(QString::fromStdString(account.senderName));
    senderAddress_->setText(QString::fromStdString(account.senderAddress));
    server_->setText(QString::fromStdString(account.serverAddress));
    port_->setText(QString::number(account.serverPort));
    security_->setCurrentIndex(SecurityChoiceIndex(account.connectionSecurity));
    authentication_->setChecked(account.authenticationRequired);
    userName_->setText(QString::fromStdString(account.userName));
    password_->setText(QString::fromStdString(account.password));
    secureAuthentication_->setChecked(account.useSecureAuthentication);

    // Set after filling, so that the stored port stays.
    connect(security_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Picking a security level overwrites whatever port is typed with PortForSecurity for that
        // level; the user can still change the port afterwards.
        port_->setText(QString::number(PortForSecurity(SecurityOfChoice(index))));
    });
}

CMailAccount CEditMailAccountDlg::Account() const {
    // Starting from the stored copy keeps every field that has no widget, such as the GUID.
    CMailAccount account = account_;
    account.name = accountName_->text().toStdString();
    account.senderName = senderName_->text().toStdString();
    account.senderAddress = senderAddress_->text().toStdString();
    account.serverAddress = server_->text().toStdString();
    account.serverPort = LeadingNumber(port_->text().toStdString());
    account.connectionSecurity = SecurityOfChoice(security_->currentIndex());
    account.authenticationRequired = authentication_->isChecked();
    account.userName = userName_->text().toStdString();
    account.password = password_->text().toStdString();
    account.useSecureAuthentication = secureAuthentication_->isChecked();
    return account;
}

void CEditMailAccountDlg::accept() {
    // The account is rebuilt from the widgets on each press. If a rule is broken, the message
    // shows and the dialog stays open.
    if (CheckAccount(this, Account()))
        QDialog::accept();
}

void CEditMailAccountDlg::SendTestMail() {
    const CMailAccount account = Account();
    if (!CheckAccount(this, account))
        return;
    // The prompt opens with the previous receiver. Cancelling it sends nothing and keeps the old
    // receiver.
    CSendTestMailDlg ask(testReceiver_, this);
    if (ask.exec() != QDialog::Accepted)
        return;
    testReceiver_ = ask.Receiver();

    // The mail goes out on a worker; the window keeps painting but takes no
    // input until the server has answered.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabling the whole dialog blocks typing and clicks while the nested loop runs, so OK,
    // Cancel or a second test cannot start during a send.
    setEnabled(false);
    TestMailResult result;
    QEventLoop loop;
    // The account, the receiver and the options are captured by value. result and loop are
    // captured by reference, which is sound only because this function does not return before
    // join().
    std::thread worker(
        [&result, &loop, account, receiver = testReceiver_.toStdString(), options = smtpOptions_] {
            CSmtpClient connection(options);
            result = vm::SendTestMail(account, receiver, connection);
            // The quit is queued to the GUI thread. If the worker finishes before loop.exec()
            // starts, the posted call waits in the queue and still ends the loop.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    // Runs GUI events until the worker's quit arrives; the worker has then written result.
    loop.exec();
    // By this point the worker has done all of its work, so join only waits for the thread to
    // exit.
    worker.join();
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    // The text and the caption come from the send result; result.sent chooses between the
    // information icon and the warning icon.
    ShowMessageBox(this, QString::fromStdString(result.text), result.captionId,
                   result.sent ? QMessageBox::Information : QMessageBox::Warning);
}

}  // namespace vm
