/*
 * Builds the text sent after DATA from an SmtpMessage. Attachments are read whole into memory
 * first and the texts are sanitized as UTF-8. One charset is then chosen for the whole message,
 * the headers are written, and the body follows either as a single quoted-printable part or, when
 * there are attachments, as multipart/mixed with Base64 parts. Date, Message-ID and the boundary
 * are generated fresh on each Compose call.
 */
#include "actions/smtp_message.h"

#include <ctime>
#include <optional>

#include "actions/smtp_charset.h"
#include "actions/smtp_error.h"
#include "actions/smtp_mime_encoding.h"
#include "base/str_printf.h"
#include "platform/file.h"
#include "platform/guid.h"
#include "platform/last_path_part.h"
#include "platform/local_time.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

// Used when the chosen charset is not a plain token or cannot hold every text of the message.
constexpr std::string_view kFallbackCharset = "utf-8";

// The bytes of one file and the last part of its path, read before anything is composed.
struct Attachment {
    std::string name;
    std::string content;
};

// A charset name goes into header lines as it is, so only a plain token is
// accepted.
bool IsCharsetToken(std::string_view charset) {
    // An empty or over-long name makes Compose fall back to UTF-8 rather than fail.
    if (charset.empty() || charset.size() > 40)
        return false;
    for (const char c : charset) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':' ||
                        c == '+';
        if (!ok)
            return false;
    }
    return true;
}

// Reads the whole file in 64 KiB chunks; an open or read failure throws a system-facility
// SmtpError with an empty last response, since no server exchange has taken place.
Attachment ReadAttachment(const std::string& path) {
    CFile file;
    if (!file.OpenRead(path))
        throw SmtpError::System(file.LastError(), {});
    Attachment attachment;
    // Not through std::filesystem, whose narrow forms take the ANSI code
    // page on Windows: the name stays UTF-8.
    attachment.name = LastPathPart(path);
    char buffer[65536];
    for (;;) {
        const std::ptrdiff_t got = file.Read(buffer, sizeof buffer);
        if (got < 0)
            throw SmtpError::System(file.LastError(), {});
        // A read of zero bytes marks the end of the file.
        if (got == 0)
            break;
        attachment.content.append(buffer, static_cast<size_t>(got));
    }
    return attachment;
}

// RFC 5322 date in local time; names in English whatever the locale.
std::string DateHeader(std::time_t now) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    ToLocalTime(now, local);
    // The UTC offset in minutes is split into sign, hours and minutes; for example, -330 gives
    // "-0530".
    const long offsetMinutes = UtcOffsetSeconds(now, local) / 60;
    const long absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    // The % 7 and % 12 keep the table indexes in range.
    return StrPrintf("%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                     local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour,
                     local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+', absMinutes / 60,
                     absMinutes % 60);
}

// Hex digits of a new GUID: unique enough for boundaries and message ids.
std::string UniqueToken() {
    std::string token;
    for (const char c : NewGuidText()) {
        if (c != '{' && c != '}' && c != '-')
            token += c;
    }
    return token;
}

std::string MessageIdDomain(std::string_view senderAddress) {
    const size_t at = senderAddress.rfind('@');
    if (at == std::string_view::npos)
        return "localhost";
    const std::string_view domain = senderAddress.substr(at + 1);
    for (const char c : domain) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return "localhost";
    }
    return domain.empty() ? "localhost" : std::string(domain);
}

// Content-Type and Content-Disposition parameters of an attachment's name:
// plain ASCII quoted, anything else in the RFC 2231 form.
std::string AttachmentHeaders(const std::string& fileName) {
    // Any control, non-ASCII, quote or backslash byte sends the name to the RFC 2231 form.
    bool plain = true;
    for (const char c : fileName) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
            plain = false;
    }
    if (plain) {
        return "Content-Type: application/octet-stream; name=\"" + fileName +
               "\"\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment; filename=\"" +
               fileName + "\"\r\n";
    }
    // Every byte of the UTF-8 name is percent-encoded except letters, digits and - . _; for
    // example, "Bericht ü.txt" becomes "Bericht%20%C3%BC.txt".
    std::string percent;
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        const bool literal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        percent += literal ? std::string(1, c) : StrPrintf("%%%02X", byte);
    }
    // The parameters go on folded continuation lines that start with a space.
    return "Content-Type: application/octet-stream;\r\n name*=utf-8''" + percent +
           "\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\r\n filename*=utf-8''" +
           percent + "\r\n";
}

}  // namespace

void SmtpMessage::AddReceivers(std::string_view list) {
    // Parsed receivers are appended, so repeated calls add to the list.
    for (MailAddress& receiver : ParseMailReceivers(list))
        receivers_.push_back(std::move(receiver));
}

void SmtpMessage::SetSender(std::string name, std::string address) {
    // The address goes into the MAIL FROM command: a line break would end it.
    std::erase_if(address,
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    // The name keeps its control characters here; FormatMailAddress turns them into spaces when
    // the message is composed.
    sender_.name = std::move(name);
    sender_.address = std::move(address);
}

std::string SmtpMessage::Compose() const {
    // Attachments are read first, so an unreadable file throws before any header is built.
    std::vector<Attachment> attachments;
    for (const std::string& path : attachments_)
        attachments.push_back(ReadAttachment(path));

    const std::string bodyText = SanitizeUtf8(body_);
    const std::string subject = SanitizeUtf8(subject_);
    const std::string senderName = SanitizeUtf8(sender_.name);

    // One charset for the whole message: the chosen one when it holds every
    // text, UTF-8 otherwise, so that no character is lost.
    std::string charset = IsCharsetToken(charset_) ? charset_ : std::string(kFallbackCharset);
    std::optional<std::string> body = ConvertFromUtf8(bodyText, charset);
    // If any text fails to convert, the whole message switches to UTF-8, and the body then goes
    // out unconverted.
    bool fits = body && ConvertFromUtf8(subject, charset) && ConvertFromUtf8(senderName, charset);
    for (const MailAddress& receiver : receivers_)
        fits = fits && ConvertFromUtf8(SanitizeUtf8(receiver.name), charset);
    if (!fits) {
        charset = kFallbackCharset;
        body = bodyText;
    }

    std::string to;
    for (const MailAddress& receiver : receivers_) {
        // Receivers are joined with a comma and a folded line break, so a long list never becomes
        // one overlong To line.
        if (!to.empty())
            to += ",\r\n ";
        to += FormatMailAddress(SanitizeUtf8(receiver.name), receiver.address, charset);
    }

    std::string message;
    message += "Date: " + DateHeader(std::time(nullptr)) + "\r\n";
    message += "From: " + FormatMailAddress(senderName, sender_.address, charset) + "\r\n";
    // With no receivers, the To header is left out.
    if (!to.empty())
        message += "To: " + to + "\r\n";
    constexpr std::string_view kSubject = "Subject: ";
    // The prefix length is passed so that the first encoded word allows for "Subject: " on its
    // line.
    message += std::string(kSubject) + EncodeHeaderText(subject, charset, kSubject.size()) + "\r\n";
    message += "Message-ID: <" + UniqueToken() + "@" + MessageIdDomain(sender_.address) + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "X-Mailer: Vaultmoor\r\n";

    const std::string textHeaders = "Content-Type: text/plain; charset=\"" + charset +
                                    "\"\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    std::string text = QuotedPrintableEncode(*body);
    // The text part ends with a line break, so the boundary line that follows starts on its own
    // line.
    if (!text.ends_with("\r\n"))
        text += "\r\n";
    if (attachments.empty()) {
        message += textHeaders + "\r\n" + text;
        return message;
    }

    // Neither quoted-printable nor Base64 can produce "=_", so the boundary
    // never occurs inside a part.
    const std::string boundary = "=_Vaultmoor_" + UniqueToken();
    message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "This is a multi-part message in MIME format.\r\n";
    message += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text;
    for (const Attachment& attachment : attachments) {
        message += "--" + boundary + "\r\n" + AttachmentHeaders(attachment.name) + "\r\n";
        message += Base64Lines(attachment.content);
    }
    // The closing delimiter ends the multipart body after the last attachment.
    message += "--" + boundary + "--\r\n";
    return message;
}

}  // namespace vm
