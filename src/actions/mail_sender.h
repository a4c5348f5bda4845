#pragma once

#include <string>

#include "actions/smtp_client.h"
#include "base/text_id.h"
#include "job/action.h"
#include "job/mail_account.h"

namespace vm {

class ActionRun;
class SmtpError;

// Texts of mail sending.

// Sends a mail action's mail through the run's connection: the receiver
// list as entered, subject and body with placeholders expanded, and, when
// asked, a copy of the run's log written to a private temporary directory,
// zipped when asked. Problems are shown through the run (1073, 1074, 1000
// or 1001); the copies are always removed afterwards. An action whose
// account is gone sends nothing.
void SendMail(ActionRun& run, const CAction& action);

// Where and how an account's mail goes: authentication 0 without login,
// else 1 (CRAM-MD5) with secure authentication and 5 (the best offered)
// without.
SmtpServer MailServerOf(const CMailAccount& account);

// The message about a failed mail: 1000 for the client's own protocol
// failures, 1001 with the server's last response for any other.
std::string MailFailureText(const SmtpError& error, const std::string& receivers,
                            const std::string& accountName);

// What the account dialog shows after a test mail.
struct TestMailResult {
    bool sent = false;
    std::string text;    // 1002, or 1000/1001
    TextId captionId{};  // "Information" or "Error"
};

// The "Send Test Mail" of the account dialog, once the dialog has checked
// the account (ValidateMailAccount) and asked for the receiver: sends the
// test mail with the account's current settings through `connection`.
TestMailResult SendTestMail(const CMailAccount& account, const std::string& receiver,
                            CSmtpClient& connection);

}  // namespace vm
