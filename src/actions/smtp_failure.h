#pragma once

#include <curl/curl.h>

#include <string>

#include "actions/smtp_error.h"
#include "actions/smtp_transcript.h"

namespace vm {

// What the transport library tells about a failed session besides its code.
struct SmtpTransportFailure {
    CURLcode code = CURLE_OK;
    long systemError = 0;    // the socket's errno, 0 when none
    std::string detail;      // the library's message
    bool tlsInUse = false;   // TLS from the start or after STARTTLS
    int authentication = 0;  // as passed to Connect
};

// The SmtpError for a failed session: a protocol failure named after the
// step whose response was unexpected; a system failure for a socket error;
// TLS failures with the library's details; otherwise a transport failure.
SmtpError MakeSmtpError(const SmtpTransportFailure& failure, const SmtpTranscript& transcript);

}  // namespace vm
