/*
 * Tests the mail account dialog: the fields it shows and returns, how the security choice rewrites
 * the port, the masked password, validation on OK, and sending a test mail. A message-box hook
 * records each box and answers OK so that errors and confirmations can be counted. ValidAccount
 * passes every check, and each case breaks exactly one thing. The last test starts a local SMTP
 * test server and sends through it, first with the right password and then with a wrong one.
 */
#include "ui/actions/edit_mail_account_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "actions/smtp_test_server.h"
#include "ui/action_dialog_test_support.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/pwd_edit.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

using test::Find;
using test::OnModal;

// Thin wrapper over test::Press, used for the buttons of this dialog and of the nested test-mail
// dialog.
void Click(QWidget* parent, const char* name) {
    test::Press(parent, name);
}

class EditMailAccountDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            messages.push_back(request);
            return QMessageBox::Ok;
        });
    }
    // The hook captures this, so it is cleared after each test.
    void TearDown() override { SetMessageBoxHook(nullptr); }

    // The login comes from the SMTP test server's constants so the same account can really
    // authenticate in the test-mail test; authenticationRequired makes user name and password
    // mandatory.
    static CMailAccount ValidAccount() {
        CMailAccount account;
        account.guid = "{11111111-2222-3333-4444-555555555555}";
        account.name = "Office";
        account.senderName = "Backup Robot";
        account.senderAddress = "backup@example.org";
        account.serverAddress = "127.0.0.1";
        account.serverPort = 25;
        account.authenticationRequired = true;
        account.userName = test::kSmtpTestUser;
        account.password = test::kSmtpTestPassword;
        return account;
    }

    std::vector<MessageBoxRequest> messages;
};

TEST_F(EditMailAccountDlgTest, ShowsAndReturnsTheAccount) {
    CMailAccount account = ValidAccount();
    account.connectionSecurity = kSecurityStartTls;
    account.serverPort = 587;
    account.useSecureAuthentication = true;
    CEditMailAccountDlg dialog(account);
    // The stored port stays although the security was chosen on opening.
    EXPECT_EQ(Find<QLineEdit>(dialog, "portEdit")->text(), QStringLiteral("587"));
    EXPECT_EQ(Find<QComboBox>(dialog, "securityCombo")->currentText(), QStringLiteral("STARTTLS"));
    // Opening with STARTTLS must not rewrite the stored port 587, so the whole account comes back
    // unchanged.
    EXPECT_EQ(dialog.Account(), account);
}

// Picking a security level writes its port at once and Account() reflects it without OK: SSL/TLS
// gives 465, STARTTLS and None give 25; choosing SSL/TLS twice shows the rewrite happens on every
// change.
TEST_F(EditMailAccountDlgTest, SecurityChoiceSetsThePort) {
    CEditMailAccountDlg dialog(ValidAccount());
    auto* security = Find<QComboBox>(dialog, "securityCombo");
    auto* port = Find<QLineEdit>(dialog, "portEdit");
    struct Step {
        const char* choice;
        const char* port;
        int stored;
    };
    const Step steps[] = {{"SSL / TLS", "465", kSecuritySslTls},
                          {"STARTTLS", "25", kSecurityStartTls},
                          {"SSL / TLS", "465", kSecuritySslTls},
                          {"None", "25", kSecurityNone}};
    for (const Step& step : steps) {
        security->setCurrentIndex(security->findText(QString::fromLatin1(step.choice)));
        EXPECT_EQ(port->text(), QString::fromLatin1(step.port)) << step.choice;
        EXPECT_EQ(dialog.Account().connectionSecurity, step.stored) << step.choice;
        EXPECT_EQ(dialog.Account().serverPort, port->text().toInt()) << step.choice;
    }
}

TEST_F(EditMailAccountDlgTest, PasswordShowsBulletsAndKeepsTheClearText) {
    CEditMailAccountDlg dialog(CMailAccount{});
    dialog.show();
    // The dialog must be exposed before keyClicks, so the typed keys reach a visible widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* password = Find<CPwdEdit>(dialog, "passwordEdit");
    QTest::keyClicks(password, QStringLiteral("pa55"));
    // Four typed characters show as four U+2022 bullets while the account keeps the clear text
    // "pa55".
    EXPECT_EQ(password->displayText(), QString(4, QChar(0x2022)));
    EXPECT_EQ(dialog.Account().password, "pa55");
}

// Each case changes one field of a valid account; a port of "0" counts as missing, like an empty
// one, and the optional sender name is the one case expected to be accepted.
TEST_F(EditMailAccountDlgTest, OkClosesOnlyForAValidAccount) {
    struct Case {
        const char* edit;  // emptied, or "authentication" for a missing login
        const char* text;
        TextId message;
    };
    const Case cases[] = {
        {"accountNameEdit", "", TextId::kAccountNoName},
        {"senderAddressEdit", "", TextId::kAccountNoSender},
        {"serverEdit", "", TextId::kAccountNoServer},
        {"portEdit", "", TextId::kAccountNoPort},
        {"portEdit", "0", TextId::kAccountNoPort},
        {"userNameEdit", "", TextId::kAccountNoLogin},
        {"passwordEdit", "", TextId::kAccountNoLogin},
        {"senderNameEdit", "", TextId{}},
    };
    for (const Case& c : cases) {
        messages.clear();
        CEditMailAccountDlg dialog(ValidAccount());
        dialog.show();
        Find<QLineEdit>(dialog, c.edit)->setText(QString::fromLatin1(c.text));
        Click(&dialog, "okButton");
        // A value-initialized TextId marks the case with no expected error.
        if (c.message == TextId{}) {
            EXPECT_TRUE(messages.empty()) << c.edit;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.edit;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.edit;
        EXPECT_EQ(messages[0].text, UiText(c.message)) << c.edit;
        EXPECT_EQ(messages[0].caption, QStringLiteral("Error"));
        EXPECT_TRUE(dialog.isVisible()) << c.edit;
    }
    // Without authentication the login is not needed.
    messages.clear();
    // Without authentication, an empty password no longer breaks the login rule.
    CMailAccount account = ValidAccount();
    account.authenticationRequired = false;
    account.password.clear();
    CEditMailAccountDlg dialog(account);
    dialog.show();
    Click(&dialog, "okButton");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EditMailAccountDlgTest, TestMailGoesToTheServerOnLoopback) {
    test::SmtpTestServer server;
    // The server accepts plain authentication; Port("all") gives the port it listens on for that
    // setting.
    ASSERT_EQ(server.Start({"all:plain:*"}), "");
    CMailAccount account = ValidAccount();
    account.serverPort = server.Port("all");
    CEditMailAccountDlg dialog(account);
    SmtpClientOptions options;
    // Short timeouts bound how long a failing exchange can keep the test waiting.
    options.timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(3000),
                        std::chrono::seconds(3)};
    dialog.SetSmtpOptions(options);
    dialog.show();

    // The receiver prompt is modal, so it is answered from OnModal; the first prompt must start
    // empty.
    OnModal(QStringLiteral("sendTestMailDlg"), [](QWidget* ask) {
        auto* receiver = ask->findChild<QLineEdit*>(QStringLiteral("testReceiverEdit"));
        EXPECT_TRUE(receiver->text().isEmpty());
        receiver->setText(QStringLiteral("tester@example.org"));
        Click(ask, "sendButton");
    });
    // After sending, the dialog must restore its state: no override cursor left and the dialog
    // enabled again.
    Click(&dialog, "sendTestMailButton");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Mail successfully sent!"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.isEnabled());
    ASSERT_EQ(server.Messages().size(), 1u);
    // Messages() gives one path per received mail; to.txt there holds its recipient.
    EXPECT_EQ(test::ReadWholeFile(server.Messages().back() / "to.txt"), "\ttester@example.org\n");

    // A wrong password is reported with the server's answer; the receiver
    // of the previous test is offered again.
    messages.clear();
    Find<QLineEdit>(dialog, "passwordEdit")->setText(QStringLiteral("wrong"));
    // The second prompt offers the receiver used by the previous test mail.
    OnModal(QStringLiteral("sendTestMailDlg"), [](QWidget* ask) {
        EXPECT_EQ(ask->findChild<QLineEdit*>(QStringLiteral("testReceiverEdit"))->text(),
                  QStringLiteral("tester@example.org"));
        Click(ask, "sendButton");
    });
    Click(&dialog, "sendTestMailButton");
    ASSERT_EQ(messages.size(), 1u);
    // startsWith because the server's answer follows this sentence.
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Failed to send the mail to tester@example.org via \"Office\".")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].caption, QStringLiteral("Error"));

    // An invalid account sends nothing and asks for no receiver.
    messages.clear();
    // With no server the account is invalid, so the rule fires before any receiver prompt and the
    // server still holds only one message.
    Find<QLineEdit>(dialog, "serverEdit")->clear();
    Click(&dialog, "sendTestMailButton");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, UiText(TextId::kAccountNoServer));
    EXPECT_EQ(server.Messages().size(), 1u);
}

}  // namespace
}  // namespace vm
