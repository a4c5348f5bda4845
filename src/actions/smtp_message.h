#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/mail_receivers.h"

namespace vm {

// A mail to send with CSmtpClient. Texts are UTF-8; they are converted to the
// message's charset when the message is composed. The message is plain text
// until an attachment is added, then multipart.
class SmtpMessage {
public:
    // A charset name such as "iso-8859-1" (the default).
    void SetCharset(std::string charset) { charset_ = std::move(charset); }
    // Adds the receivers of a list as ParseMailReceivers reads it.
    void AddReceivers(std::string_view list);
    void SetSubject(std::string subject) { subject_ = std::move(subject); }
    void SetBody(std::string body) { body_ = std::move(body); }
    // Attaches a file, read when the message is composed. The part is named
    // after the file's name and extension, typed application/octet-stream and
    // Base64-encoded.
    void AddAttachment(std::string path) { attachments_.push_back(std::move(path)); }
    void SetSender(std::string name, std::string address);

    const std::string& Charset() const { return charset_; }
    const std::vector<MailAddress>& Receivers() const { return receivers_; }
    const std::string& Subject() const { return subject_; }
    const std::string& Body() const { return body_; }
    const std::vector<std::string>& Attachments() const { return attachments_; }
    const MailAddress& Sender() const { return sender_; }
    bool IsMultipart() const { return !attachments_.empty(); }

    // The message as it goes after DATA: headers and content, CR LF line
    // ends, without the terminating ".". Text the charset cannot hold is
    // sent in UTF-8 instead. Throws SmtpError (system facility) when an
    // attachment cannot be read.
    std::string Compose() const;

private:
    std::string charset_ = "iso-8859-1";
    std::vector<MailAddress> receivers_;
    std::string subject_;
    std::string body_;
    std::vector<std::string> attachments_;
    MailAddress sender_;
};

}  // namespace vm
