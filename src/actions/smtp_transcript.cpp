/*
 * Follows an SMTP session from both sides. Sent sorts each client line into a stage without
 * keeping its text. Received splits the server's bytes into lines, and ResponseLine gathers those
 * lines into complete responses. A response ends at a line whose three digits stand alone or are
 * followed by a space; its code and joined text are then kept and answered_ is set.
 * AnsweredUnexpectedly judges that code against the current stage, and SmtpStageTextId picks the
 * text that describes the stage. Sent must come before the answer it expects, because it drops any
 * response still being gathered.
 */
#include "actions/smtp_transcript.h"

#include <cctype>

namespace vm {

namespace {

// A hostile server must not make the transcript grow without end.
constexpr size_t kMaxKept = 16384;

// The login stages: in them a 334 answer means the client's next line is a continuation, and 334
// or 235 are the answers expected.
bool IsAuthStage(SmtpStage stage) {
    switch (stage) {
        case SmtpStage::AuthCramMd5:
        case SmtpStage::CramMd5Digest:
        case SmtpStage::AuthLogin:
        case SmtpStage::LoginUser:
        case SmtpStage::LoginPassword:
        case SmtpStage::AuthPlain:
        case SmtpStage::AuthNtlm:
        case SmtpStage::NtlmMessage:
            return true;
        default:
            return false;
    }
}

// The stage after a login continuation line (an answer to a 334 challenge).
SmtpStage AfterContinuation(SmtpStage stage) {
    // Stages with no further challenge, such as CramMd5Digest, LoginPassword or AuthPlain, stay as
    // they are, so another continuation is still counted under the same stage.
    switch (stage) {
        case SmtpStage::AuthCramMd5:
            return SmtpStage::CramMd5Digest;
        case SmtpStage::AuthLogin:
            return SmtpStage::LoginUser;
        case SmtpStage::LoginUser:
            return SmtpStage::LoginPassword;
        case SmtpStage::AuthNtlm:
            return SmtpStage::NtlmMessage;
        default:
            return stage;
    }
}

// Skips spaces, then reads one word up to a space, CR, LF or the end, upper-cased, and leaves pos
// just after it; for "  mail FROM" from 0 it gives "MAIL" with pos 6, and at the end it gives an
// empty word.
std::string UpperWord(std::string_view text, size_t& pos) {
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    std::string word;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\r' && text[pos] != '\n')
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos++])));
    return word;
}

// A third word after AUTH is an initial response, which moves LOGIN and NTLM past their first
// challenge: "AUTH LOGIN xyz" gives LoginUser, so the continuation after the next 334 is taken for
// the password.
SmtpStage CommandStage(std::string_view line) {
    size_t pos = 0;
    const std::string verb = UpperWord(line, pos);
    if (verb == "EHLO")
        return SmtpStage::Ehlo;
    if (verb == "HELO")
        return SmtpStage::Helo;
    if (verb == "STARTTLS")
        return SmtpStage::StartTls;
    if (verb == "MAIL")
        return SmtpStage::MailFrom;
    if (verb == "RCPT")
        return SmtpStage::RcptTo;
    if (verb == "DATA")
        return SmtpStage::Data;
    if (verb != "AUTH")
        return SmtpStage::Other;
    const std::string mechanism = UpperWord(line, pos);
    const bool initialResponse = !UpperWord(line, pos).empty();
    if (mechanism == "CRAM-MD5")
        return SmtpStage::AuthCramMd5;
    if (mechanism == "LOGIN")
        return initialResponse ? SmtpStage::LoginUser : SmtpStage::AuthLogin;
    if (mechanism == "PLAIN")
        return SmtpStage::AuthPlain;
    if (mechanism == "NTLM")
        return initialResponse ? SmtpStage::NtlmMessage : SmtpStage::AuthNtlm;
    return SmtpStage::Other;
}

// Only a code followed by '-' continues a response: "250-SIZE" goes on, while "250 OK" and a bare
// "250" end it.
bool IsFinalLine(std::string_view line) {
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) &&
           (line.size() == 3 || line[3] == ' ');
}

}  // namespace

void SmtpTranscript::Sent(std::string_view line) {
    // A login continuation (the answer to a 334 challenge) is checked first:
    // its Base64 text could look like a command.
    const bool continuation = answered_ && code_ == 334 && IsAuthStage(stage_);
    size_t pos = 0;
    // QUIT returns before anything else changes, so stage, code and last response still describe
    // the step before it, and Received then ignores the server's farewell.
    if (!continuation && UpperWord(line, pos) == "QUIT") {
        quitting_ = true;
        return;
    }
    quitting_ = false;
    stage_ = continuation ? AfterContinuation(stage_) : CommandStage(line);
    answered_ = false;
    // Lines left over from the previous answer are dropped here so they cannot join the next
    // response.
    pendingResponse_.clear();
    partialLine_.clear();
}

void SmtpTranscript::Received(std::string_view bytes) {
    if (quitting_)
        return;
    for (const char c : bytes) {
        if (c == '\n') {
            // Only a CR directly before the LF is removed, so CRLF and bare LF endings both give
            // the same line.
            if (!partialLine_.empty() && partialLine_.back() == '\r')
                partialLine_.pop_back();
            ResponseLine(partialLine_);
            partialLine_.clear();
        } else if (partialLine_.size() < kMaxKept) {
            partialLine_ += c;
        }
    }
}

void SmtpTranscript::ResponseLine(std::string_view line) {
    // The joined text stops growing at kMaxKept characters, but every later line is still checked
    // for the final code.
    if (pendingResponse_.size() < kMaxKept) {
        if (!pendingResponse_.empty())
            pendingResponse_ += '\n';
        pendingResponse_ += line.substr(0, kMaxKept - pendingResponse_.size());
    }
    if (!IsFinalLine(line))
        return;
    // The code comes from the final line alone; codes on continuation lines are never read.
    code_ = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    lastResponse_ = std::move(pendingResponse_);
    pendingResponse_.clear();
    answered_ = true;
    if (stage_ == SmtpStage::StartTls && code_ == 220)
        tlsStarted_ = true;
    // After 354 the verdict on the message content is the answer that counts, so answered_ is
    // cleared and Answered stays false until that verdict arrives.
    if (stage_ == SmtpStage::Data && code_ == 354) {
        stage_ = SmtpStage::EndOfMessage;
        answered_ = false;
    }
}

// Greeting and StartTls expect 220, Data 354, Other any 2xx or 3xx, login stages 334 or 235, and
// every other stage any 2xx; a 354 in MailFrom is therefore unexpected, since its kind is 3.
bool SmtpTranscript::AnsweredUnexpectedly() const {
    if (!answered_)
        return false;
    const int kind = code_ / 100;
    switch (stage_) {
        case SmtpStage::Greeting:
        case SmtpStage::StartTls:
            return code_ != 220;
        case SmtpStage::Data:
            return code_ != 354;
        case SmtpStage::Other:
            return kind != 2 && kind != 3;
        default:
            if (IsAuthStage(stage_))
                return code_ != 334 && code_ != 235;
            return kind != 2;
    }
}

// Other, and any value not listed, falls back to the login text; NtlmMessage takes the text of a
// failed NTLM login.
TextId SmtpStageTextId(SmtpStage stage) {
    switch (stage) {
        case SmtpStage::Greeting:
            return TextId::kSmtpLogin;
        case SmtpStage::Ehlo:
            return TextId::kSmtpEhlo;
        case SmtpStage::Helo:
            return TextId::kSmtpHelo;
        case SmtpStage::MailFrom:
            return TextId::kSmtpMailFrom;
        case SmtpStage::Data:
            return TextId::kSmtpData;
        case SmtpStage::EndOfMessage:
            return TextId::kSmtpEndOfMessage;
        case SmtpStage::RcptTo:
            return TextId::kSmtpRcptTo;
        case SmtpStage::AuthLogin:
            return TextId::kSmtpAuthLogin;
        case SmtpStage::LoginUser:
            return TextId::kSmtpAuthLoginUsernameResponse;
        case SmtpStage::LoginPassword:
            return TextId::kSmtpAuthLoginPasswordResponse;
        case SmtpStage::AuthPlain:
            return TextId::kSmtpAuthPlain;
        case SmtpStage::StartTls:
            return TextId::kSmtpStartTls;
        case SmtpStage::AuthCramMd5:
            return TextId::kSmtpCramMd5;
        case SmtpStage::CramMd5Digest:
            return TextId::kSmtpCramMd5Digest;
        case SmtpStage::NtlmMessage:
            return TextId::kSmtpNtlmFailed;
        case SmtpStage::AuthNtlm:
            return TextId::kSmtpAuthNtlm;
        case SmtpStage::Other:
            break;
    }
    return TextId::kSmtpLogin;
}

}  // namespace vm
