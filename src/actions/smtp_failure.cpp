/*
 * Turns a failed libcurl session into one SmtpError, from the library's code, the socket's errno
 * and the transcript's current stage and last response. The checks run in a fixed order: TLS setup
 * and handshake codes, timeouts and refused connections, then an unexpected server answer, a login
 * refusal at EHLO, any remaining socket error, and last receive and send failures. Whatever is
 * left becomes a transport-facility error that carries the library's code and message.
 */
#include "actions/smtp_failure.h"

#include "actions/smtp_authentication.h"
#include "base/text_id.h"
#include "platform/error_codes.h"

namespace vm {

namespace {

std::string Detail(const SmtpTransportFailure& failure) {
    return failure.detail;
}

}  // namespace

SmtpError MakeSmtpError(const SmtpTransportFailure& failure, const SmtpTranscript& transcript) {
    const std::string& last = transcript.LastResponse();
    // The codes listed here are decided by the library's code alone, before the transcript's stage
    // is looked at.
    switch (failure.code) {
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
            return SmtpError::Protocol(TextId::kSmtpCreateSsl, last, Detail(failure));
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return SmtpError::Protocol(TextId::kSmtpConnectSsl, last, Detail(failure));
        case CURLE_USE_SSL_FAILED:
            // A STARTTLS failure uses the last response as its details rather than the library's
            // message.
            return SmtpError::Protocol(TextId::kSmtpStartTls, last);
        case CURLE_OPERATION_TIMEDOUT:
            return SmtpError::System(err::kTimedOut, last);
        case CURLE_COULDNT_CONNECT:
            // When the socket reported no errno, a connection-refused code stands in so the error
            // still has the system facility.
            return SmtpError::System(failure.systemError != 0
                                         ? static_cast<int>(failure.systemError)
                                         : err::kConnectionRefused,
                                     last);
        default:
            break;
    }
    // An unexpected answer wins over the remaining library codes; the text is the one chosen for
    // the transcript's current stage.
    if (transcript.AnsweredUnexpectedly())
        return SmtpError::Protocol(SmtpStageTextId(transcript.Stage()), last);
    // The server offered no login method the client may use.
    if (failure.code == CURLE_LOGIN_DENIED && transcript.Stage() == SmtpStage::Ehlo)
        return SmtpError::Protocol(
            failure.authentication == kSmtpAuthCramMd5 ? TextId::kSmtpCramMd5 : TextId::kSmtpEhlo,
            last);
    // This check comes after the protocol cases, so a server's unexpected answer is reported ahead
    // of the socket error that followed it.
    if (failure.systemError != 0)
        return SmtpError::System(static_cast<int>(failure.systemError), last);
    if (failure.code == CURLE_RECV_ERROR || failure.code == CURLE_GOT_NOTHING) {
        // A receive failure on a TLS connection whose message mentions SSL is reported as a TLS
        // failure; otherwise it counts as the server having closed the connection.
        if (failure.tlsInUse && failure.detail.find("SSL") != std::string::npos)
            return SmtpError::Protocol(TextId::kSmtpReceiveSsl, last, Detail(failure));
        return SmtpError::Protocol(TextId::kSmtpDisconnected, last);
    }
    if (failure.code == CURLE_SEND_ERROR && failure.tlsInUse)
        return SmtpError::Protocol(TextId::kSmtpSendSsl, last, Detail(failure));
    // Any other code keeps the library's own number in the low word, under the transport facility.
    return SmtpError(MakeSmtpErrorCode(kSmtpFacilityTransport, failure.code), last,
                     Detail(failure));
}

}  // namespace vm
