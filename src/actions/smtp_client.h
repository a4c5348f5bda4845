#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "actions/smtp_authentication.h"
#include "actions/smtp_message.h"

namespace vm {

// Connection security: the values of CMailAccount::connectionSecurity
// (0 plain, 1 TLS from the start, 2 STARTTLS after the greeting).
inline constexpr int kSmtpSecurityNone = 0;
inline constexpr int kSmtpSecurityTls = 1;
inline constexpr int kSmtpSecurityStartTls = 2;

// Where and how to connect.
struct SmtpServer {
    std::string host;  // host name or IP address
    int port = 25;
    int security = kSmtpSecurityNone;
    int authentication = kSmtpAuthNone;
    std::string user;
    std::string password;
};

// Bounds on a mail session, so that an unreachable or stalled server never
// blocks the backup run for long. The defaults suit slow links: 30 s to
// connect, secure the connection, read the greeting and log in; 60 s for any
// single server response; and a transfer that moves no data for 60 s is given
// up.
struct SmtpTimeouts {
    std::chrono::milliseconds connect{30'000};
    std::chrono::milliseconds response{60'000};
    std::chrono::seconds stall{60};
};

struct SmtpClientOptions {
    SmtpTimeouts timeouts;
    // Certificate authorities to trust instead of the system's store. For
    // tests only: users point the system store (or SSL_CERT_FILE and
    // SSL_CERT_DIR) at their own authority.
    std::string caFileForTests;
};

// SMTP client over libcurl with TLS through OpenSSL. Certificates and host
// names are always verified. Calls block the calling thread; one client
// serves one thread at a time.
class CSmtpClient {
public:
    explicit CSmtpClient(SmtpClientOptions options = {});
    ~CSmtpClient();
    CSmtpClient(const CSmtpClient&) = delete;
    CSmtpClient& operator=(const CSmtpClient&) = delete;

    // Takes the server to send to; a still open connection is disconnected
    // first. The session itself (greeting, EHLO/HELO, STARTTLS, login) opens
    // with the first Send, so connection failures surface there.
    void Connect(const SmtpServer& server);
    // The whole SMTP transaction for the sender, every receiver and the
    // content. Throws SmtpError; a protocol failure (4030) when not
    // connected.
    void Send(const SmtpMessage& message);
    // Ends the session with QUIT. Never throws.
    void Disconnect();
    bool IsConnected() const;

private:
    class Session;
    SmtpClientOptions options_;
    std::unique_ptr<Session> session_;
};

// Connect, Send and Disconnect in one call. Throws SmtpError.
void SendSmtpMail(const SmtpServer& server, const SmtpMessage& message,
                  const SmtpClientOptions& options = {});

}  // namespace vm
