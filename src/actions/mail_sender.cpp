#include "actions/mail_sender.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "actions/action_run.h"
#include "actions/smtp_error.h"
#include "base/string_table.h"
#include "base/text_id.h"
#include "job/mail_account_map.h"
#include "platform/error_codes.h"
#include "platform/temp_directory.h"

namespace vm {

namespace {

constexpr std::string_view kAttachmentDirectoryPrefix = "vaultmoor-mail-";

// The log attachment of one mail: a copy of the run's log, zipped when
// asked, in a directory of its own that goes with the object.
class LogAttachment {
public:
    explicit LogAttachment(ActionRun& run) : run_(run) {}
    ~LogAttachment() {
        if (!directory_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(directory_, ignored);
        }
    }
    LogAttachment(const LogAttachment&) = delete;
    LogAttachment& operator=(const LogAttachment&) = delete;

    // Writes the copy and zips it when asked. Returns the file to attach,
    // empty when there is none.
    std::string Prepare(const std::string& logFilePath, bool zip) {
        const std::filesystem::path name = std::filesystem::path(logFilePath).filename();
        if (name.empty())
            return {};
        // The copy keeps the log's own name, so it goes into a directory of
        // our own: a fixed name directly in the shared temporary directory
        // could be a link that someone else placed there.
        int error = CreatePrivateTempDirectory(kAttachmentDirectoryPrefix, directory_);
        const std::string logCopy = directory_ + name.string();
        if (error == 0)
            error = run_.SaveLogCopy(logCopy);
        if (error != 0) {
            run_.ShowMessageBox(FormatText(TextId::kCantSaveMailLog) + SystemErrorText(error),
                                TextId::kCaptionError);
            return {};
        }
        if (!zip)
            return logCopy;

        const std::string zipPath =
            directory_ + std::filesystem::path(name).replace_extension("zip").string();
        if (run_.RunArchiveCommand(directory_, {"a", "-tzip", zipPath, logCopy}) == 0) {
            std::error_code ignored;
            std::filesystem::remove(logCopy, ignored);
            return zipPath;
        }
        run_.ShowMessageBox(FormatText(TextId::kCantZipMailLog), TextId::kCaptionError);
        return logCopy;
    }

private:
    ActionRun& run_;
    std::string directory_;
};

// Connects, sends and disconnects; a connection left open by an earlier
// mail is closed first.
void Transmit(CSmtpClient& connection, const SmtpServer& server, const SmtpMessage& message) {
    if (connection.IsConnected()) {
        try {
            connection.Disconnect();
        } catch (const SmtpError&) {
            // The earlier session's end does not concern this mail.
        }
    }
    connection.Connect(server);
    try {
        connection.Send(message);
    } catch (const SmtpError&) {
        try {
            connection.Disconnect();
        } catch (const SmtpError&) {
            // The send failure is the one to report.
        }
        throw;
    }
    connection.Disconnect();
}

}  // namespace

void SendMail(ActionRun& run, const CAction& action) {
    const CMailAccount* account = run.MailAccounts().GetByGuid(action.mailAccount);
    if (account == nullptr)
        return;

    const PlaceholderValues values = run.Values();
    SmtpMessage message;
    message.SetCharset(action.mailEncoding.empty() ? std::string(kDefaultMailEncoding)
                                                   : action.mailEncoding);
    message.AddReceivers(action.mailReceiver);
    message.SetSubject(Expand(action.mailSubject, values));
    message.SetBody(Expand(action.mailBody, values));

    LogAttachment attachment(run);
    if (action.mailAttachLogFile && !values.logFilePath.empty()) {
        const std::string path = attachment.Prepare(values.logFilePath, action.mailZipAttachment);
        if (!path.empty())
            message.AddAttachment(path);
    }
    message.SetSender(account->senderName, account->senderAddress);

    try {
        Transmit(run.MailConnection(), MailServerOf(*account), message);
    } catch (const SmtpError& error) {
        run.ShowMessageBox(MailFailureText(error, action.mailReceiver, account->name),
                           TextId::kCaptionError);
    }
}

SmtpServer MailServerOf(const CMailAccount& account) {
    SmtpServer server;
    server.host = account.serverAddress;
    server.port = account.serverPort;
    server.security = account.connectionSecurity;
    if (account.authenticationRequired) {
        server.authentication = account.useSecureAuthentication ? kSmtpAuthCramMd5 : kSmtpAuthBest;
        server.user = account.userName;
        server.password = account.password;
    }
    return server;
}

std::string MailFailureText(const SmtpError& error, const std::string& receivers,
                            const std::string& accountName) {
    if (error.IsProtocolFailure()) {
        return FormatText(TextId::kMailFailed, receivers.c_str(), accountName.c_str(),
                          error.Description().c_str());
    }
    return FormatText(TextId::kMailFailedWithResponse, receivers.c_str(), accountName.c_str(),
                      error.Description().c_str(), error.LastResponse().c_str());
}

TestMailResult SendTestMail(const CMailAccount& account, const std::string& receiver,
                            CSmtpClient& connection) {
    SmtpMessage message;
    message.SetCharset(std::string(kDefaultMailEncoding));
    message.AddReceivers(receiver);
    message.SetSubject(FormatText(TextId::kTestMailSubject));
    message.SetBody(FormatText(TextId::kTestMailBody));
    message.SetSender(account.senderName, account.senderAddress);
    try {
        Transmit(connection, MailServerOf(account), message);
    } catch (const SmtpError& error) {
        return {false, MailFailureText(error, receiver, account.name), TextId::kCaptionError};
    }
    return {true, FormatText(TextId::kMailSent), TextId::kCaptionInformation};
}

}  // namespace vm
