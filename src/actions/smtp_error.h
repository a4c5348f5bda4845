#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "base/text_id.h"

namespace vm {

// Facilities of an SmtpError code. The code has the HRESULT layout: bit 31
// marks a failure, bits 16-26 hold the facility and the low 16 bits the
// facility's own code.
//
// The client's own protocol failures (an unexpected server response and the
// like); the low word is the string-table number of the description
// (4000-4032), which already contains the server's last response.
inline constexpr int kSmtpFacilityProtocol = 4;
// Socket and system failures; the low word is the system error code.
inline constexpr int kSmtpFacilitySystem = 7;
// Failures of the transport library that carry no system error code (a host
// name that does not resolve, ...); the low word is the library's code.
inline constexpr int kSmtpFacilityTransport = 12;

std::uint32_t MakeSmtpErrorCode(int facility, int code);
int SmtpErrorFacility(std::uint32_t code);

// The one failure the SMTP client raises.
class SmtpError : public std::exception {
public:
    SmtpError(std::uint32_t code, std::string lastResponse, std::string description);

    // A protocol failure described by text `textId` with "%1" replaced by
    // `details` (the last response unless given otherwise).
    static SmtpError Protocol(TextId textId, std::string lastResponse);
    static SmtpError Protocol(TextId textId, std::string lastResponse, std::string_view details);
    // A socket or system failure described by the system's text for `errorCode`.
    static SmtpError System(int errorCode, std::string lastResponse);

    std::uint32_t Code() const { return code_; }
    int Facility() const { return SmtpErrorFacility(code_); }
    bool IsProtocolFailure() const { return Facility() == kSmtpFacilityProtocol; }
    // The server's last response line(s), without the final line break.
    const std::string& LastResponse() const { return lastResponse_; }
    const std::string& Description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::uint32_t code_;
    std::string lastResponse_;
    std::string description_;
};

}  // namespace vm
