#pragma once

namespace vm {

// Authentication of CSmtpClient::Connect; a failed session's error tells
// which one was asked for.
inline constexpr int kSmtpAuthNone = 0;     // no login
inline constexpr int kSmtpAuthCramMd5 = 1;  // CRAM-MD5 only
inline constexpr int kSmtpAuthBest = 5;     // the best the server offers

}  // namespace vm
