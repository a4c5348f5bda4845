/*
 * Sends SMTP mail through libcurl, which is loaded at run time. CSmtpClient owns at most one
 * Session: Connect replaces it with a new one configured from the server and the options, Send
 * hands the message to it, and Disconnect destroys it, which ends the connection. A Session sets
 * the URL, timeouts, TLS and login options once, then for each message sets the sender, the
 * receivers and an upload reader over the composed text and performs one transfer. The debug
 * stream feeds a transcript, from which a failed transfer is turned into a thrown SmtpError.
 */
#include "actions/smtp_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "actions/smtp_error.h"
#include "actions/smtp_failure.h"
#include "actions/smtp_transcript.h"
#include "base/text_id.h"
#include "platform/curl_api.h"

namespace vm {

namespace {

// Transport errors carry a code in the transport facility, no server response, and libcurl's text
// as the detail.
SmtpError TransportError(CURLcode code, std::string detail) {
    return SmtpError(MakeSmtpErrorCode(kSmtpFacilityTransport, code), {}, std::move(detail));
}

// libcurl, loaded on the first mail. Without it no session can start, as
// when its initialisation fails.
const CurlApi& LoadedCurl() {
    // Every libcurl use here goes through this check, so a missing library surfaces as a
    // CURLE_FAILED_INIT error carrying the load message.
    const CurlApi& curl = Curl();
    if (!curl.loaded)
        throw TransportError(CURLE_FAILED_INIT, curl.error);
    return curl;
}

SmtpError UrlError(CURLUcode code) {
    // A rejected URL part is reported as a malformed URL, with the URL API's own text as the
    // detail.
    return TransportError(CURLE_URL_MALFORMAT, LoadedCurl().urlStrerror(code));
}

SmtpError OutOfMemoryError() {
    return TransportError(CURLE_OUT_OF_MEMORY, LoadedCurl().easyStrerror(CURLE_OUT_OF_MEMORY));
}

// Only header traffic is recorded: outgoing headers are the commands sent, incoming ones the
// server's responses; message data and other info types are ignored. libcurl expects 0 back from a
// debug callback.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* transcript = static_cast<SmtpTranscript*>(user);
    if (size == 0)
        return 0;
    if (type == CURLINFO_HEADER_OUT)
        transcript->Sent(std::string_view(data, size));
    else if (type == CURLINFO_HEADER_IN)
        transcript->Received(std::string_view(data, size));
    return 0;
}

// Response data is dropped; returning the full size tells libcurl it was consumed, since a smaller
// value aborts the transfer.
size_t OnWrite(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct Upload {
    std::string_view rest;
};

// Gives libcurl the next part of the message; once nothing is left it returns 0, which ends the
// upload. With 10 000 bytes and a 4096-byte buffer the calls return 4096, 4096, 1808, then 0.
size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, upload->rest.size());
    std::memcpy(buffer, upload->rest.data(), n);
    upload->rest.remove_prefix(n);
    return n;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { LoadedCurl().slistFreeAll(list); }
};

// An unset variable and an empty one both give null.
const char* EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

// One libcurl handle. Its connection stays open between transfers (libcurl
// keeps it for reuse) and closes with QUIT when the handle is cleaned up.
class CSmtpClient::Session {
public:
    Session(const SmtpServer& server, const SmtpClientOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Send(const SmtpMessage& message);

private:
    void Check(CURLcode code);
    template <typename Value>
    void SetOption(CURLoption option, Value value) {
        // The value goes unchanged to the variadic curl_easy_setopt, so it must already have the
        // type libcurl expects for the option; numbers are passed as long.
        curl_.easySetopt(handle_.get(), option, value);
    }

    struct HandleDeleter {
        void operator()(CURL* handle) const { LoadedCurl().easyCleanup(handle); }
    };
    struct UrlDeleter {
        void operator()(CURLU* url) const { LoadedCurl().urlCleanup(url); }
    };

    // Declared before the handle: cleaning the handle up sends QUIT, which
    // still reports to the transcript and may use the URL.
    const CurlApi& curl_;
    // Kept for Check, which reports the security mode and the authentication of a failed session.
    SmtpServer server_;
    SmtpTranscript transcript_;
    // libcurl writes its detailed error text here during a transfer; Send clears it before each
    // one.
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURLU, UrlDeleter> url_;
    std::unique_ptr<CURL, HandleDeleter> handle_;
};

CSmtpClient::Session::Session(const SmtpServer& server, const SmtpClientOptions& options)
    : curl_(LoadedCurl()), server_(server) {
    // Both objects are created before the check, so either failing is reported as out of memory,
    // and the smart pointers free whichever was created.
    url_.reset(curl_.url());
    handle_.reset(curl_.easyInit());
    if (handle_ == nullptr || url_ == nullptr)
        throw OutOfMemoryError();

    // Implicit TLS selects the smtps scheme; STARTTLS keeps smtp and depends on the USE_SSL option
    // set below.
    const bool implicitTls = server.security == kSmtpSecurityTls;
    std::string host = server.host;
    // A bare IPv6 literal gets brackets so that the URL host parses: "::1" becomes "[::1]"; a host
    // already in brackets is left as it is.
    if (host.find(':') != std::string::npos && !host.starts_with('['))
        host = "[" + host + "]";
    const std::string port = std::to_string(server.port);
    // An empty host is reported as a missing host instead of being passed to the URL parser.
    if (server.host.empty())
        throw UrlError(CURLUE_NO_HOST);
    for (const auto& [part, value] :
         {std::pair{CURLUPART_SCHEME, implicitTls ? "smtps" : "smtp"},
          std::pair{CURLUPART_HOST, host.c_str()}, std::pair{CURLUPART_PORT, port.c_str()}}) {
        // The parts are set as scheme, host, then port; the first part rejected aborts
        // construction.
        if (const CURLUcode uc = curl_.urlSet(url_.get(), part, value, 0); uc != CURLUE_OK)
            throw UrlError(uc);
    }

    SetOption(CURLOPT_ERRORBUFFER, errorBuffer_);
    SetOption(CURLOPT_CURLU, url_.get());
    SetOption(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // No signals are used for timeouts, as libcurl needs when a handle runs on threads other than
    // the main one.
    SetOption(CURLOPT_NOSIGNAL, 1L);
    // The debug stream is the only way to see each command and response;
    // nothing of it is printed.
    SetOption(CURLOPT_VERBOSE, 1L);
    SetOption(CURLOPT_DEBUGFUNCTION, OnDebug);
    SetOption(CURLOPT_DEBUGDATA, &transcript_);
    SetOption(CURLOPT_WRITEFUNCTION, OnWrite);

    const SmtpTimeouts& timeouts = options.timeouts;
    // Each timeout is raised to at least 1, so a zero setting still gives a short limit rather
    // than none.
    SetOption(CURLOPT_CONNECTTIMEOUT_MS,
              static_cast<long>(std::max<std::int64_t>(1, timeouts.connect.count())));
    // The response timeout is in whole seconds, rounded up: 1500 ms becomes 2 s.
    const auto responseSeconds = std::chrono::ceil<std::chrono::seconds>(timeouts.response).count();
    SetOption(CURLOPT_SERVER_RESPONSE_TIMEOUT,
              static_cast<long>(std::max<std::int64_t>(1, responseSeconds)));
    // Together with LOW_SPEED_TIME, a transfer slower than 1 byte per second for the whole stall
    // time is aborted.
    SetOption(CURLOPT_LOW_SPEED_LIMIT, 1L);
    SetOption(CURLOPT_LOW_SPEED_TIME,
              static_cast<long>(std::max<std::int64_t>(1, timeouts.stall.count())));

    // TLS is required whenever it is asked for, and the peer is always
    // verified. The trusted authorities are the system's; OpenSSL's usual
    // variables may point elsewhere.
    if (server.security == kSmtpSecurityTls || server.security == kSmtpSecurityStartTls)
        SetOption(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    SetOption(CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(CURLOPT_SSL_VERIFYHOST, 2L);
    // A test CA file takes the place of both environment lookups.
    if (!options.caFileForTests.empty()) {
        SetOption(CURLOPT_CAINFO, options.caFileForTests.c_str());
    } else {
        if (const char* file = EnvironmentValue("SSL_CERT_FILE"))
            SetOption(CURLOPT_CAINFO, file);
        if (const char* dir = EnvironmentValue("SSL_CERT_DIR"))
            SetOption(CURLOPT_CAPATH, dir);
    }

    if (server.authentication != kSmtpAuthNone) {
        SetOption(CURLOPT_USERNAME, server.user.c_str());
        SetOption(CURLOPT_PASSWORD, server.password.c_str());
        // Without a preference list libcurl would also try mechanisms the
        // program does not offer (EXTERNAL, GSSAPI, DIGEST-MD5, XOAUTH2).
        SetOption(CURLOPT_LOGIN_OPTIONS, server.authentication == kSmtpAuthCramMd5
                                             ? "AUTH=CRAM-MD5"
                                             : "AUTH=NTLM;AUTH=CRAM-MD5;AUTH=LOGIN;AUTH=PLAIN");
    }
}

CSmtpClient::Session::~Session() = default;

void CSmtpClient::Session::Send(const SmtpMessage& message) {
    // The upload reads straight from this string, so it must outlive the transfer below.
    const std::string content = message.Compose();
    // A message without receivers fails at the RCPT TO stage without any transfer being run.
    if (message.Receivers().empty())
        throw SmtpError::Protocol(SmtpStageTextId(SmtpStage::RcptTo), {});

    std::unique_ptr<curl_slist, SlistDeleter> receivers;
    for (const MailAddress& receiver : message.Receivers()) {
        curl_slist* extended =
            curl_.slistAppend(receivers.get(), ("<" + receiver.address + ">").c_str());
        if (extended == nullptr)
            throw OutOfMemoryError();
        // The append returns the new list head, so the old pointer is released without freeing
        // before the new head is owned; on failure the old list is still owned and freed.
        receivers.release();
        receivers.reset(extended);
    }
    const std::string from = "<" + message.Sender().address + ">";
    Upload upload{content};

    SetOption(CURLOPT_MAIL_FROM, from.c_str());
    SetOption(CURLOPT_MAIL_RCPT, receivers.get());
    SetOption(CURLOPT_UPLOAD, 1L);
    SetOption(CURLOPT_READFUNCTION, OnRead);
    SetOption(CURLOPT_READDATA, &upload);
    SetOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(content.size()));
    // Cleared so that Check can tell whether this transfer wrote a message of its own.
    errorBuffer_[0] = '\0';
    const CURLcode code = curl_.easyPerform(handle_.get());
    // The list and the upload live on this stack frame only.
    SetOption(CURLOPT_MAIL_RCPT, nullptr);
    SetOption(CURLOPT_READDATA, nullptr);
    Check(code);
}

void CSmtpClient::Session::Check(CURLcode code) {
    if (code == CURLE_OK)
        return;
    SmtpTransportFailure failure;
    failure.code = code;
    // The system error of the failed transfer is fetched along with the libcurl code.
    curl_.easyGetinfo(handle_.get(), CURLINFO_OS_ERRNO, &failure.systemError);
    failure.detail = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_.easyStrerror(code);
    // TLS counts as in use for implicit TLS, or once the transcript reports that it started.
    failure.tlsInUse = server_.security == kSmtpSecurityTls || transcript_.TlsStarted();
    failure.authentication = server_.authentication;
    throw MakeSmtpError(failure, transcript_);
}

CSmtpClient::CSmtpClient(SmtpClientOptions options) : options_(std::move(options)) {}

CSmtpClient::~CSmtpClient() = default;

void CSmtpClient::Connect(const SmtpServer& server) {
    // An earlier session is destroyed first, closing its connection before the new one opens; if
    // the new Session throws, the client stays disconnected.
    Disconnect();
    session_ = std::make_unique<Session>(server, options_);
}

void CSmtpClient::Send(const SmtpMessage& message) {
    // Sending without a Connect fails as a protocol error rather than a transport one.
    if (!session_)
        throw SmtpError::Protocol(TextId::kSmtpDisconnected, {});
    session_->Send(message);
}

void CSmtpClient::Disconnect() {
    // Destroying the session cleans up the handle, which ends the connection.
    session_.reset();
}

bool CSmtpClient::IsConnected() const {
    return session_ != nullptr;
}

// If Send throws, the client's destructor still destroys the session and closes the connection.
void SendSmtpMail(const SmtpServer& server, const SmtpMessage& message,
                  const SmtpClientOptions& options) {
    CSmtpClient client(options);
    client.Connect(server);
    client.Send(message);
    client.Disconnect();
}

}  // namespace vm
