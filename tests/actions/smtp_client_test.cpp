// End-to-end tests of the SMTP client against the test server on loopback.

#include "actions/smtp_client.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actions/smtp_error.h"
#include "smtp_test_server.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

// One-second timeouts keep the unreachable-server cases short.
constexpr std::chrono::milliseconds kShortTimeout{1000};

// One test server runs several named listeners for the whole suite; the second field picks plain,
// STARTTLS, implicit TLS or a certificate for another host, and the third lists the login
// mechanisms offered, "*" offering all. Each test builds an SmtpServer pointing at one listener
// and checks what the server stored or the SmtpError the client threw.
class SmtpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<test::SmtpTestServer>();
        startError_ = server_->Start({"all:plain:*", "login:plain:LOGIN", "plainauth:plain:PLAIN",
                                      "starttls:starttls:*", "tls:tls:*", "wronghost:wronghost:*"});
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override { ASSERT_EQ(startError_, "") << "SMTP test server"; }

    static SmtpClientOptions Options() {
        SmtpClientOptions options;
        // The client trusts the test server's own CA file; CertificatesAreVerified clears it to
        // see the rejection.
        options.caFileForTests = server_->CaFile();
        options.timeouts = {kShortTimeout, kShortTimeout, std::chrono::seconds(1)};
        return options;
    }

    // The default password is the right one; failure cases pass "wrong".
    static SmtpServer Server(const std::string& listener, int security, int authentication,
                             const std::string& password = test::kSmtpTestPassword) {
        SmtpServer server;
        server.host = "127.0.0.1";
        server.port = server_->Port(listener);
        server.security = security;
        server.authentication = authentication;
        server.user = test::kSmtpTestUser;
        server.password = password;
        return server;
    }

    static SmtpMessage SimpleMessage(const std::string& subject) {
        SmtpMessage message;
        message.AddReceivers("receiver@example.org");
        message.SetSubject(subject);
        message.SetBody("Hello");
        message.SetSender("Backup", "backup@example.org");
        return message;
    }

    // Sends and returns the directory of the message the server stored.
    static fs::path SendAndFetch(const SmtpServer& server, const SmtpMessage& message) {
        const size_t before = server_->Messages().size();
        SendSmtpMail(server, message, Options());
        const std::vector<fs::path> messages = server_->Messages();
        EXPECT_EQ(messages.size(), before + 1);
        return messages.empty() ? fs::path() : messages.back();
    }

    // Returns the thrown SmtpError; when nothing is thrown it records a failure and returns an
    // empty error, so the caller's checks run and fail too.
    static SmtpError SendExpectingError(const SmtpServer& server, const SmtpMessage& message,
                                        const SmtpClientOptions& options) {
        try {
            SendSmtpMail(server, message, options);
        } catch (const SmtpError& error) {
            return error;
        }
        ADD_FAILURE() << "no SmtpError";
        return SmtpError(0, {}, {});
    }

    static std::unique_ptr<test::SmtpTestServer> server_;
    static std::string startError_;
};

std::unique_ptr<test::SmtpTestServer> SmtpClientTest::server_;
std::string SmtpClientTest::startError_;

// The low 16 bits of the code: the step's text id for protocol failures, the system error number
// for system failures.
int LowWord(const SmtpError& error) {
    return static_cast<int>(error.Code() & 0xFFFFu);
}

TEST_F(SmtpClientTest, SecurityAndAuthenticationCombinationsDeliver) {
    struct Case {
        const char* listener;
        int security;
        int authentication;
        const char* envelopeLines;  // what the server saw
    };
    // Each case names text the envelope must contain: "all" offers PLAIN, LOGIN and CRAM-MD5, and
    // the best choice is CRAM-MD5, while "login" and "plainauth" offer only LOGIN and only PLAIN;
    // the STARTTLS case runs twice to check both TLS and login.
    const Case cases[] = {
        {"all", kSmtpSecurityNone, kSmtpAuthNone, "listener all\ntls no\n"},
        {"all", kSmtpSecurityNone, kSmtpAuthCramMd5, "auth CRAM-MD5 alice\n"},
        // The best of PLAIN, LOGIN and CRAM-MD5 is CRAM-MD5.
        {"all", kSmtpSecurityNone, kSmtpAuthBest, "auth CRAM-MD5 alice\n"},
        {"login", kSmtpSecurityNone, kSmtpAuthBest, "auth LOGIN alice\n"},
        {"plainauth", kSmtpSecurityNone, kSmtpAuthBest, "auth PLAIN alice\n"},
        {"starttls", kSmtpSecurityStartTls, kSmtpAuthBest, "tls yes\n"},
        {"starttls", kSmtpSecurityStartTls, kSmtpAuthBest, "auth CRAM-MD5 alice\n"},
        {"tls", kSmtpSecurityTls, kSmtpAuthBest, "tls yes\n"},
        {"tls", kSmtpSecurityTls, kSmtpAuthNone, "listener tls\ntls yes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listener) + " security " + std::to_string(c.security) +
                     " auth " + std::to_string(c.authentication));
        const fs::path stored = SendAndFetch(Server(c.listener, c.security, c.authentication),
                                             SimpleMessage("combination"));
        const std::string envelope = ReadWholeFile(stored / "envelope.txt");
        EXPECT_NE(envelope.find(c.envelopeLines), std::string::npos) << envelope;
        // Without authentication the envelope has no auth line at all.
        if (c.authentication == kSmtpAuthNone) {
            EXPECT_EQ(envelope.find("auth "), std::string::npos) << envelope;
        }
    }
}

TEST_F(SmtpClientTest, MessageArrivesWithSenderReceiversTextAndAttachment) {
    // A name with a space, to check that the attachment keeps its file name.
    const fs::path attachmentPath = server_->Directory() / "Job 2024-01-02.log";
    std::string bytes;
    // Every byte value, then CR/LF and dot sequences that resemble the end of the data, then 5000
    // bytes from i*7919 masked to 8 bits; the stored attachment must equal them exactly.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    bytes += "\r\n.\r\n..\n.\rend";
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 7919) & 0xFF);
    std::ofstream(attachmentPath, std::ios::binary) << bytes;

    SmtpMessage message;
    message.SetCharset("iso-8859-1");
    // A quoted name holding a comma, an address followed by a name in parentheses, and a bare
    // address; to.txt shows the parenthesised text used as the display name.
    message.AddReceivers(
        "\"Doe, Jane\" <jane@example.org>; bob@example.org (Bob Smith), carol@example.org");
    message.SetSubject("Sicherung fertig: Grüße aus Köln");
    // A line of a lone dot must not end the data early.
    message.SetBody("Zeile 1\nGrüße\n.\n..zwei Punkte\nEnde");
    message.AddAttachment(attachmentPath.string());
    message.SetSender("Backup Bot", "bot@example.org");

    const fs::path stored = SendAndFetch(Server("all", kSmtpSecurityNone, kSmtpAuthBest), message);
    // The envelope lists the sender and each receiver by bare address, in the order given.
    EXPECT_EQ(ReadWholeFile(stored / "envelope.txt"),
              "listener all\ntls no\nfrom bot@example.org\nrcpt jane@example.org\n"
              "rcpt bob@example.org\nrcpt carol@example.org\nauth CRAM-MD5 alice\n");
    EXPECT_EQ(ReadWholeFile(stored / "from.txt"), "Backup Bot\nbot@example.org\n");
    EXPECT_EQ(ReadWholeFile(stored / "to.txt"),
              "Doe, Jane\tjane@example.org\nBob Smith\tbob@example.org\n\tcarol@example.org\n");
    EXPECT_EQ(ReadWholeFile(stored / "subject.txt"), "Sicherung fertig: Grüße aus Köln");
    EXPECT_EQ(ReadWholeFile(stored / "charset.txt"), "iso-8859-1");
    // Line breaks arrive as CRLF and the lines of one and two dots arrive unchanged, so the data
    // did not end early.
    EXPECT_EQ(ReadWholeFile(stored / "body.txt"), "Zeile 1\r\nGrüße\r\n.\r\n..zwei Punkte\r\nEnde");
    // An attachment makes the message multipart.
    EXPECT_EQ(ReadWholeFile(stored / "multipart.txt"), "True");
    EXPECT_EQ(ReadWholeFile(stored / "types.txt"), "application/octet-stream\n");
    EXPECT_EQ(ReadWholeFile(stored / "attachments" / "Job 2024-01-02.log"), bytes);
}

TEST_F(SmtpClientTest, TextsArriveInTheirCharset) {
    struct Case {
        const char* charset;
        const char* text;
        const char* expectedCharset;
    };
    // Each text arrives unchanged in its charset; iso-8859-1 cannot hold the check mark, so the
    // whole message goes as UTF-8.
    const Case cases[] = {
        {"utf-8", "Sicherung ✓ 日本語", "utf-8"},
        {"iso-2022-jp", "バックアップ完了、日本語の件名", "iso-2022-jp"},
        {"koi8-r", "Резервное копирование", "koi8-r"},
        {"windows-1252", "Café – 5 €", "windows-1252"},
        // A character the charset lacks sends the whole message in UTF-8.
        {"iso-8859-1", "Grüße ✓", "utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        SmtpMessage message = SimpleMessage(c.text);
        message.SetCharset(c.charset);
        message.SetBody(c.text);
        const fs::path stored =
            SendAndFetch(Server("all", kSmtpSecurityNone, kSmtpAuthNone), message);
        EXPECT_EQ(ReadWholeFile(stored / "subject.txt"), c.text);
        EXPECT_EQ(ReadWholeFile(stored / "body.txt"), std::string(c.text) + "\r\n");
        EXPECT_EQ(ReadWholeFile(stored / "charset.txt"), c.expectedCharset);
        // Without an attachment the message is a single part.
        EXPECT_EQ(ReadWholeFile(stored / "multipart.txt"), "False");
    }
}

TEST_F(SmtpClientTest, ProtocolFailuresCarryTheStepAndTheServerResponse) {
    struct Case {
        const char* name;
        SmtpServer server;
        const char* receivers;
        int textId;
        const char* response;
    };
    // Each case gives the low word the error must carry and text its last response must contain:
    // 535 for a rejected password, a 250 reply when the wanted mechanism or STARTTLS is missing,
    // and 550 when one of two receivers is refused.
    const Case cases[] = {
        {"wrong CRAM-MD5 password", Server("all", kSmtpSecurityNone, kSmtpAuthBest, "wrong"),
         "a@example.org", 4018, "535"},
        {"wrong LOGIN password", Server("login", kSmtpSecurityNone, kSmtpAuthBest, "wrong"),
         "a@example.org", 4014, "535"},
        {"wrong PLAIN password", Server("plainauth", kSmtpSecurityNone, kSmtpAuthBest, "wrong"),
         "a@example.org", 4015, "535"},
        {"CRAM-MD5 not offered", Server("login", kSmtpSecurityNone, kSmtpAuthCramMd5),
         "a@example.org", 4017, "250"},
        {"STARTTLS not offered", Server("all", kSmtpSecurityStartTls, kSmtpAuthNone),
         "a@example.org", 4016, "250"},
        {"receiver refused", Server("all", kSmtpSecurityNone, kSmtpAuthNone),
         "a@example.org, b@reject.invalid", 4009, "550 5.1.1 No such user here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpMessage message = SimpleMessage("failure");
        message.AddReceivers(c.receivers);
        const size_t before = server_->Messages().size();
        const SmtpError error = SendExpectingError(c.server, message, Options());
        EXPECT_TRUE(error.IsProtocolFailure());
        EXPECT_EQ(error.Facility(), kSmtpFacilityProtocol);
        EXPECT_EQ(LowWord(error), c.textId);
        EXPECT_NE(error.LastResponse().find(c.response), std::string::npos) << error.LastResponse();
        // The description is the step's text with the response in it.
        EXPECT_NE(error.Description().find(error.LastResponse()), std::string::npos)
            << error.Description();
        // The "%1" in the step's text has been replaced.
        EXPECT_EQ(error.Description().find("%1"), std::string::npos);
        // Any of these failures leaves the server without a new message, even when one receiver
        // was accepted.
        EXPECT_EQ(server_->Messages().size(), before);
    }
}

TEST_F(SmtpClientTest, CertificatesAreVerified) {
    // Without the test CA file the client uses the system store, which does not trust the test
    // server's certificate.
    SmtpClientOptions systemStore = Options();
    systemStore.caFileForTests.clear();
    struct Case {
        const char* name;
        SmtpServer server;
        SmtpClientOptions options;
    };
    // The wrong-host listener is checked with the test CA trusted, so only the host name can fail.
    const Case cases[] = {
        {"certificate for another host", Server("wronghost", kSmtpSecurityTls, kSmtpAuthNone),
         Options()},
        {"authority not trusted (TLS)", Server("tls", kSmtpSecurityTls, kSmtpAuthNone),
         systemStore},
        {"authority not trusted (STARTTLS)",
         Server("starttls", kSmtpSecurityStartTls, kSmtpAuthBest), systemStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = server_->Messages().size();
        const SmtpError error = SendExpectingError(c.server, SimpleMessage("tls"), c.options);
        EXPECT_TRUE(error.IsProtocolFailure());
        // All three certificate failures share one code and a description opening with the SSL
        // connect text.
        EXPECT_EQ(LowWord(error), 4027);
        EXPECT_EQ(error.Description().rfind("Failed to connect via SSL\nDetails:", 0), 0u)
            << error.Description();
        EXPECT_EQ(server_->Messages().size(), before);
    }
}

TEST_F(SmtpClientTest, UnreachableServersFailWithinTheTimeouts) {
    test::BlackholeListener blackhole;
    // Port 0 would mean the listener could not be opened.
    ASSERT_NE(blackhole.Port(), 0);
    struct Case {
        const char* name;
        int port;
        int systemError;
    };
    // A closed port is refused at once; the silent listener accepts but never answers, so the
    // client runs into its timeout.
    const Case cases[] = {
        {"closed port", test::ClosedPort(), ECONNREFUSED},
        {"listener that never answers", blackhole.Port(), ETIMEDOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpServer server = Server("all", kSmtpSecurityNone, kSmtpAuthNone);
        server.port = c.port;
        const auto start = std::chrono::steady_clock::now();
        const SmtpError error = SendExpectingError(server, SimpleMessage("unreachable"), Options());
        // Generous against a 1 s timeout; the default would take 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(error.IsProtocolFailure());
        // These fail below SMTP and carry the system error number instead of a text id.
        EXPECT_EQ(error.Facility(), kSmtpFacilitySystem);
        EXPECT_EQ(LowWord(error), c.systemError);
        EXPECT_FALSE(error.Description().empty());
    }
}

TEST_F(SmtpClientTest, HostThatDoesNotResolveIsATransportFailure) {
    SmtpServer server = Server("all", kSmtpSecurityNone, kSmtpAuthNone);
    // Names under .invalid never resolve.
    server.host = "no-such-host.invalid";
    const SmtpError error = SendExpectingError(server, SimpleMessage("x"), Options());
    EXPECT_FALSE(error.IsProtocolFailure());
    // A failed lookup counts as transport, not system, and the description names the host.
    EXPECT_EQ(error.Facility(), kSmtpFacilityTransport);
    EXPECT_NE(error.Description().find("no-such-host.invalid"), std::string::npos)
        << error.Description();
}

TEST_F(SmtpClientTest, OneConnectionCarriesSeveralMails) {
    CSmtpClient client(Options());
    EXPECT_FALSE(client.IsConnected());
    try {
        // Sending before Connect throws a protocol failure with its own text id.
        client.Send(SimpleMessage("not connected"));
        ADD_FAILURE() << "sent without a connection";
    } catch (const SmtpError& error) {
        EXPECT_TRUE(error.IsProtocolFailure());
        EXPECT_EQ(LowWord(error), 4030);
    }
    const size_t before = server_->Messages().size();
    client.Connect(Server("starttls", kSmtpSecurityStartTls, kSmtpAuthBest));
    EXPECT_TRUE(client.IsConnected());
    client.Send(SimpleMessage("first"));
    client.Send(SimpleMessage("second"));
    // Connect again while connected closes the old session first.
    client.Connect(Server("tls", kSmtpSecurityTls, kSmtpAuthNone));
    client.Send(SimpleMessage("third"));
    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());

    const std::vector<fs::path> messages = server_->Messages();
    // All three mails arrive, in the order sent, across two connections.
    ASSERT_EQ(messages.size(), before + 3);
    EXPECT_EQ(ReadWholeFile(messages[before] / "subject.txt"), "first");
    EXPECT_EQ(ReadWholeFile(messages[before + 1] / "subject.txt"), "second");
    EXPECT_EQ(ReadWholeFile(messages[before + 2] / "subject.txt"), "third");
}

TEST_F(SmtpClientTest, UnreadableAttachmentIsASystemFailure) {
    SmtpMessage message = SimpleMessage("attachment");
    message.AddAttachment((server_->Directory() / "missing.log").string());
    const SmtpError error =
        SendExpectingError(Server("all", kSmtpSecurityNone, kSmtpAuthNone), message, Options());
    EXPECT_EQ(error.Facility(), kSmtpFacilitySystem);
    // A missing attachment file fails as a system error with ENOENT.
    EXPECT_EQ(LowWord(error), ENOENT);
}

}  // namespace
}  // namespace vm
