/*
 * Tests two things. First, SmtpTranscript, fed the lines a client sent and the bytes it received,
 * tracks the SMTP step, whether the last answer was unexpected, and the last complete response.
 * Second, MakeSmtpError joins a transport failure with such a transcript into an SmtpError whose
 * facility and low word select a text. Replay builds a transcript from a list of Event steps.
 * After appends steps to a shared prefix such as kLoggedIn, so each case lists only its own tail.
 * Every table case runs under SCOPED_TRACE, so a failed expectation names its case.
 */
#include "actions/smtp_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "actions/smtp_client.h"
#include "actions/smtp_transcript.h"
#include "platform/error_codes.h"

namespace vm {
namespace {

// One step of a session: 'S' the client sent a line, 'R' bytes arrived.
struct Event {
    // Only 'S' is tested for; any other character makes the step a receive.
    char direction;
    const char* text;
};

// Sent lines get "\r\n" appended because the tables store commands bare. Received text goes in
// unchanged, so a case can split one response over several events, as "response in pieces" does
// with "22", "0 h", "i\r", "\n".
SmtpTranscript Replay(const std::vector<Event>& events) {
    SmtpTranscript transcript;
    for (const Event& event : events) {
        if (event.direction == 'S')
            transcript.Sent(std::string(event.text) + "\r\n");
        else
            transcript.Received(event.text);
    }
    return transcript;
}

// A whole session up to a successful login: greeting, EHLO with a three-line answer, AUTH PLAIN
// with its 334 continuation and the client's reply, then 235.
const std::vector<Event> kLoggedIn = {
    {'R', "220 mail.example.org ESMTP\r\n"},
    {'S', "EHLO client"},
    {'R', "250-mail.example.org\r\n250-AUTH PLAIN\r\n250 SIZE 1000\r\n"},
    {'S', "AUTH PLAIN"},
    {'R', "334 \r\n"},
    {'S', "AGFsaWNlAHMzY3JldA=="},
    {'R', "235 ok\r\n"}};

// Both vectors are taken by value, so the shared prefix is never changed and each call returns a
// fresh list.
std::vector<Event> After(std::vector<Event> events, std::vector<Event> more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

// LastResponse drops the CR LF endings and joins the lines of a multi-line answer with "\n". For
// example, "250-one\r\n250 two\r\n" becomes "250-one\n250 two".
TEST(SmtpTranscript, FollowsTheStepsAndKeepsTheLastResponse) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        SmtpStage stage;
        bool unexpected;
        const char* lastResponse;
    };
    // Several cases start straight at an AUTH command with no greeting, so the stage follows from
    // the last command sent, not from a full session. A command with no reply yet is not
    // unexpected, and a second reply after 354 stays at EndOfMessage but turns unexpected when it
    // is a refusal.
    const Case cases[] = {
        {"greeting refused", {{'R', "554 go away\r\n"}}, SmtpStage::Greeting, true, "554 go away"},
        {"multi-line EHLO answer",
         {{'R', "220 hi\r\n"}, {'S', "EHLO c"}, {'R', "250-one\r\n250 two\r\n"}},
         SmtpStage::Ehlo,
         false,
         "250-one\n250 two"},
        {"response in pieces",
         {{'R', "22"}, {'R', "0 h"}, {'R', "i\r"}, {'R', "\n"}},
         SmtpStage::Greeting,
         false,
         "220 hi"},
        {"EHLO refused, HELO tried",
         {{'R', "220 hi\r\n"},
          {'S', "EHLO c"},
          {'R', "502 no\r\n"},
          {'S', "HELO c"},
          {'R', "501 bad\r\n"}},
         SmtpStage::Helo,
         true,
         "501 bad"},
        {"CRAM-MD5 digest refused",
         {{'S', "AUTH CRAM-MD5"},
          {'R', "334 PDEyMz4=\r\n"},
          {'S', "YWxpY2UgZGlnZXN0"},
          {'R', "535 5.7.8 invalid\r\n"}},
         SmtpStage::CramMd5Digest,
         true,
         "535 5.7.8 invalid"},
        {"AUTH LOGIN refused at once",
         {{'S', "AUTH LOGIN"}, {'R', "504 unknown\r\n"}},
         SmtpStage::AuthLogin,
         true,
         "504 unknown"},
        {"LOGIN password refused",
         {{'S', "AUTH LOGIN"},
          {'R', "334 VXNlcm5hbWU6\r\n"},
          {'S', "YWxpY2U="},
          {'R', "334 UGFzc3dvcmQ6\r\n"},
          {'S', "d3Jvbmc="},
          {'R', "535 no\r\n"}},
         SmtpStage::LoginPassword,
         true,
         "535 no"},
        // A login answer that reads like a command is still a login answer.
        {"continuation looking like QUIT",
         {{'S', "AUTH LOGIN"}, {'R', "334 VXNlcm5hbWU6\r\n"}, {'S', "QUIT"}},
         SmtpStage::LoginUser,
         false,
         "334 VXNlcm5hbWU6"},
        {"NTLM refused",
         {{'S', "AUTH NTLM"}, {'R', "334 \r\n"}, {'S', "TlRMTVNTUAAB"}, {'R', "535 no\r\n"}},
         SmtpStage::NtlmMessage,
         true,
         "535 no"},
        {"sender refused", After(kLoggedIn, {{'S', "MAIL FROM:<a@b>"}, {'R', "550 no\r\n"}}),
         SmtpStage::MailFrom, true, "550 no"},
        {"DATA refused",
         After(kLoggedIn, {{'S', "MAIL FROM:<a@b>"},
                           {'R', "250 ok\r\n"},
                           {'S', "RCPT TO:<c@d>"},
                           {'R', "250 ok\r\n"},
                           {'S', "DATA"},
                           {'R', "451 later\r\n"}}),
         SmtpStage::Data, true, "451 later"},
        {"content sent, verdict due", After(kLoggedIn, {{'S', "DATA"}, {'R', "354 go ahead\r\n"}}),
         SmtpStage::EndOfMessage, false, "354 go ahead"},
        {"content refused",
         After(kLoggedIn, {{'S', "DATA"}, {'R', "354 go ahead\r\n"}, {'R', "552 too big\r\n"}}),
         SmtpStage::EndOfMessage, true, "552 too big"},
        // The QUIT after a failure changes nothing.
        {"QUIT after a refused receiver",
         After(kLoggedIn, {{'S', "RCPT TO:<x@y>"},
                           {'R', "550 no such user\r\n"},
                           {'S', "QUIT"},
                           {'R', "221 bye\r\n"}}),
         SmtpStage::RcptTo, true, "550 no such user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transcript is built fresh for each case, so no state carries over between cases.
        const SmtpTranscript transcript = Replay(c.events);
        EXPECT_EQ(transcript.Stage(), c.stage);
        EXPECT_EQ(transcript.AnsweredUnexpectedly(), c.unexpected);
        EXPECT_EQ(transcript.LastResponse(), c.lastResponse);
    }
}

// A 454 refusal to STARTTLS leaves TlsStarted false while the stage still maps to the STARTTLS
// text. Only the 220 answer to a later STARTTLS sets the flag.
TEST(SmtpTranscript, NoticesAcceptedStartTls) {
    SmtpTranscript transcript = Replay({{'R', "220 hi\r\n"}, {'S', "EHLO c"}, {'R', "250 ok\r\n"}});
    EXPECT_FALSE(transcript.TlsStarted());
    transcript.Sent("STARTTLS\r\n");
    transcript.Received("454 not now\r\n");
    EXPECT_FALSE(transcript.TlsStarted());
    EXPECT_EQ(SmtpStageTextId(transcript.Stage()), TextId::kSmtpStartTls);
    transcript.Sent("STARTTLS\r\n");
    transcript.Received("220 go ahead\r\n");
    EXPECT_TRUE(transcript.TlsStarted());
}

// 1000 continuation lines of 1006 bytes each, followed by 100000 bytes with no line break, come to
// over 1.1 MB of input. LastResponse must still stay within 20000 bytes, and the final "250 end"
// line must still be parsed for its code.
TEST(SmtpTranscript, EndlessResponsesStayBounded) {
    SmtpTranscript transcript;
    const std::string line = "250-" + std::string(1000, 'x') + "\r\n";
    for (int i = 0; i < 1000; ++i)
        transcript.Received(line);
    transcript.Received(std::string(100000, 'y'));
    transcript.Received("\r\n250 end\r\n");
    EXPECT_LE(transcript.LastResponse().size(), 20000u);
    EXPECT_EQ(transcript.ResponseCode(), 250);
}

// Each case gives a CURLcode, a system error (0 for none), whether TLS was in use, the
// authentication setting and a transcript. It checks the facility and the low 16 bits of the code
// that MakeSmtpError derives.
TEST(SmtpFailure, TransportResultsMapToFacilitiesAndTexts) {
    struct Case {
        const char* name;
        CURLcode code;
        long systemError;
        bool tls;
        int authentication;
        std::vector<Event> events;
        int facility;
        int lowWord;
    };
    // The EHLO answer lists LOGIN as its only mechanism and offers no STARTTLS.
    const std::vector<Event> ehloDone = {
        {'R', "220 hi\r\n"}, {'S', "EHLO c"}, {'R', "250-hi\r\n250 AUTH LOGIN\r\n"}};
    // A logged-in session whose MAIL FROM has not been answered yet.
    const std::vector<Event> mailSent = After(kLoggedIn, {{'S', "MAIL FROM:<a@b>"}});
    // One CURLcode can map several ways depending on context. CURLE_COULDNT_CONNECT takes the
    // system error when one is given and falls back to err::kConnectionRefused for 0.
    // CURLE_RECV_ERROR and CURLE_SEND_ERROR give different low words with and without TLS, and a
    // nonzero system error moves them to the system facility. CURLE_COULDNT_RESOLVE_HOST lands in
    // the transport facility with the curl code itself as the low word.
    const Case cases[] = {
        {"certificate refused", CURLE_PEER_FAILED_VERIFICATION, 0, true, 0, ehloDone,
         kSmtpFacilityProtocol, 4027},
        {"handshake failed", CURLE_SSL_CONNECT_ERROR, 0, true, 0, {}, kSmtpFacilityProtocol, 4027},
        {"authority file unreadable",
         CURLE_SSL_CACERT_BADFILE,
         0,
         true,
         0,
         {},
         kSmtpFacilityProtocol,
         4023},
        {"STARTTLS not offered", CURLE_USE_SSL_FAILED, 0, false, 0, ehloDone, kSmtpFacilityProtocol,
         4016},
        {"timeout", CURLE_OPERATION_TIMEDOUT, 0, false, 0, {}, kSmtpFacilitySystem, err::kTimedOut},
        {"refused",
         CURLE_COULDNT_CONNECT,
         err::kConnectionRefused,
         false,
         0,
         {},
         kSmtpFacilitySystem,
         err::kConnectionRefused},
        {"unreachable",
         CURLE_COULDNT_CONNECT,
         err::kHostUnreachable,
         false,
         0,
         {},
         kSmtpFacilitySystem,
         err::kHostUnreachable},
        {"connect failed without errno",
         CURLE_COULDNT_CONNECT,
         0,
         false,
         0,
         {},
         kSmtpFacilitySystem,
         err::kConnectionRefused},
        {"sender refused", CURLE_SEND_ERROR, 0, false, 5, After(mailSent, {{'R', "550 no\r\n"}}),
         kSmtpFacilityProtocol, 4004},
        {"login refused",
         CURLE_LOGIN_DENIED,
         0,
         false,
         5,
         {{'S', "AUTH PLAIN"}, {'R', "535 no\r\n"}},
         kSmtpFacilityProtocol,
         4015},
        {"CRAM-MD5 not offered", CURLE_LOGIN_DENIED, 0, false, kSmtpAuthCramMd5, ehloDone,
         kSmtpFacilityProtocol, 4017},
        {"no usable mechanism", CURLE_LOGIN_DENIED, 0, false, kSmtpAuthBest, ehloDone,
         kSmtpFacilityProtocol, 4001},
        {"server hung up", CURLE_RECV_ERROR, 0, false, 5, mailSent, kSmtpFacilityProtocol, 4030},
        {"TLS read failed", CURLE_RECV_ERROR, 0, true, 5, mailSent, kSmtpFacilityProtocol, 4029},
        {"TLS write failed", CURLE_SEND_ERROR, 0, true, 5, mailSent, kSmtpFacilityProtocol, 4028},
        {"connection reset", CURLE_SEND_ERROR, err::kConnectionReset, true, 5, mailSent,
         kSmtpFacilitySystem, err::kConnectionReset},
        {"name not resolved",
         CURLE_COULDNT_RESOLVE_HOST,
         0,
         false,
         0,
         {},
         kSmtpFacilityTransport,
         CURLE_COULDNT_RESOLVE_HOST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpTransportFailure failure;
        failure.code = c.code;
        failure.systemError = c.systemError;
        // The same detail is set for every case, TLS or not, so the description checks below run
        // against a non-empty detail each time.
        failure.detail = "OpenSSL SSL_read: detail of the library";
        failure.tlsInUse = c.tls;
        failure.authentication = c.authentication;
        const SmtpTranscript transcript = Replay(c.events);
        const SmtpError error = MakeSmtpError(failure, transcript);
        EXPECT_EQ(error.Facility(), c.facility);
        EXPECT_EQ(static_cast<int>(error.Code() & 0xFFFF), c.lowWord);
        // The top bit of the code is expected to be set in every case of the table.
        EXPECT_NE(error.Code() & 0x80000000u, 0u);
        EXPECT_EQ(error.LastResponse(), transcript.LastResponse());
        // Wine has no text for some socket errors; Windows and the C
        // library have one for each.
        if (c.facility != kSmtpFacilitySystem || !SystemErrorText(c.lowWord).empty()) {
            EXPECT_FALSE(error.Description().empty());
        }
        // The text's placeholder must always be filled in, whatever the facility.
        EXPECT_EQ(error.Description().find("%1"), std::string::npos);
    }
}

// The description is the stage's text, then "\nDetails:", then the library detail verbatim. The
// last response comes from the transcript without its CR LF.
TEST(SmtpFailure, TlsDescriptionsCarryTheLibraryDetails) {
    SmtpTransportFailure failure;
    failure.code = CURLE_PEER_FAILED_VERIFICATION;
    failure.detail = "SSL: no alternative certificate subject name matches";
    const SmtpError error = MakeSmtpError(failure, Replay({{'R', "220 hi\r\n"}}));
    EXPECT_EQ(error.Description(),
              "Failed to connect via SSL\nDetails:SSL: no alternative certificate subject name "
              "matches");
    EXPECT_EQ(error.LastResponse(), "220 hi");
}

TEST(SmtpError, ProtocolDescriptionInsertsTheResponseLiterally) {
    // A response holding printf or %1 sequences must come out as it is.
    const SmtpError error = SmtpError::Protocol(TextId::kSmtpRcptTo, "550 %s %1 %n");
    EXPECT_EQ(error.Description(), "Unexpected RCPT TO response\nLast Response: 550 %s %1 %n");
    EXPECT_EQ(error.Code(), 0x80040FA9u);
    EXPECT_TRUE(error.IsProtocolFailure());
    // what() must return the same characters as Description.
    EXPECT_STREQ(error.what(), error.Description().c_str());

    const SmtpError system = SmtpError::System(err::kConnectionRefused, "");
    // The system error is ORed into the low word under a fixed high word, for example 0x80070000 |
    // err::kConnectionRefused.
    EXPECT_EQ(system.Code(), 0x80070000u | err::kConnectionRefused);
    EXPECT_FALSE(system.IsProtocolFailure());
    EXPECT_EQ(system.Description(), SystemErrorText(err::kConnectionRefused));
}

}  // namespace
}  // namespace vm
