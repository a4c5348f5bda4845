/*
 * Builds the HRESULT-style codes of SmtpError and its descriptions. Protocol failures take a
 * string-table text with the details put in place of %1, and system failures take the system's
 * text for the error code. Each factory packs its facility and its own code through
 * MakeSmtpErrorCode, so Facility() and IsProtocolFailure() read back what was packed.
 */
#include "actions/smtp_error.h"

#include "base/string_table.h"
#include "platform/error_codes.h"

namespace vm {

// The facility is masked to 11 bits and the code to 16, so out-of-range values cannot spill into
// the failure bit; facility 4 with code 4030 gives 0x80040FBE.
std::uint32_t MakeSmtpErrorCode(int facility, int code) {
    return 0x80000000u | (static_cast<std::uint32_t>(facility & 0x7FF) << 16) |
           (static_cast<std::uint32_t>(code) & 0xFFFFu);
}

int SmtpErrorFacility(std::uint32_t code) {
    return static_cast<int>((code >> 16) & 0x7FFu);
}

SmtpError::SmtpError(std::uint32_t code, std::string lastResponse, std::string description)
    : code_(code), lastResponse_(std::move(lastResponse)), description_(std::move(description)) {}

SmtpError SmtpError::Protocol(TextId textId, std::string lastResponse) {
    // The response is copied before it is moved, so the same text serves both as the stored last
    // response and as the details for %1.
    const std::string details = lastResponse;
    return Protocol(textId, std::move(lastResponse), details);
}

SmtpError SmtpError::Protocol(TextId textId, std::string lastResponse, std::string_view details) {
    // The texts use "%1" rather than printf placeholders; the details are
    // inserted as they are, never read as a format.
    std::string description(LoadText(textId));
    // Only the first %1 is replaced; a text without one keeps its wording and the details do not
    // appear in the description.
    if (const size_t at = description.find("%1"); at != std::string::npos)
        description.replace(at, 2, details);
    return SmtpError(MakeSmtpErrorCode(kSmtpFacilityProtocol, static_cast<int>(textId)),
                     std::move(lastResponse), std::move(description));
}

SmtpError SmtpError::System(int errorCode, std::string lastResponse) {
    return SmtpError(MakeSmtpErrorCode(kSmtpFacilitySystem, errorCode), std::move(lastResponse),
                     SystemErrorText(errorCode));
}

}  // namespace vm
