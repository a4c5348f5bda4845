#pragma once

#include <string>
#include <string_view>

#include "base/text_id.h"

namespace vm {

// The steps of an SMTP session, named after what the client sent last.
enum class SmtpStage {
    Greeting,
    Ehlo,
    Helo,
    StartTls,
    AuthCramMd5,
    CramMd5Digest,
    AuthLogin,
    LoginUser,
    LoginPassword,
    AuthPlain,
    AuthNtlm,
    NtlmMessage,
    MailFrom,
    RcptTo,
    Data,
    EndOfMessage,  // the content is sent, the server's verdict is due
    Other,
};

// Follows an SMTP session from the lines the client sends and the bytes it
// receives: the step it is in and the server's last response. What the
// client sends is only classified, never kept, as login data passes by.
// The QUIT that ends a session changes nothing: its answer does not matter,
// and a failure that closed the session stays described by the step that
// failed.
class SmtpTranscript {
public:
    // One command line or login continuation the client sent.
    void Sent(std::string_view line);
    // Bytes from the server, in any pieces.
    void Received(std::string_view bytes);

    SmtpStage Stage() const { return stage_; }
    // A complete response has arrived since the client last sent a line.
    bool Answered() const { return answered_; }
    // Whether that response is one the step does not expect.
    bool AnsweredUnexpectedly() const;
    // Code of the last complete response, 0 before the first.
    int ResponseCode() const { return code_; }
    // The last complete response, its lines joined by "\n".
    const std::string& LastResponse() const { return lastResponse_; }
    // The server accepted STARTTLS; what follows is encrypted.
    bool TlsStarted() const { return tlsStarted_; }

private:
    void ResponseLine(std::string_view line);

    SmtpStage stage_ = SmtpStage::Greeting;
    bool answered_ = false;
    int code_ = 0;
    bool tlsStarted_ = false;
    bool quitting_ = false;
    std::string lastResponse_;
    std::string pendingResponse_;  // lines of a response still going on
    std::string partialLine_;
};

// The number of the text that describes an unexpected response in `stage`.
TextId SmtpStageTextId(SmtpStage stage);

}  // namespace vm
