#pragma once

#include <string>
#include <string_view>

#include "base/text_id.h"

namespace vm {

class CIniFile;

// Connection security of a mail account.
inline constexpr int kSecurityNone = 0;
inline constexpr int kSecuritySslTls = 1;
inline constexpr int kSecurityStartTls = 2;

// An SMTP account that mail actions send through. The password is clear text
// in memory and scrambled in the job file.
struct CMailAccount {
    // Reads one "MailAccount_%d" section; a section without GUID gets a new one.
    void Load(const CIniFile& ini, std::string_view section);
    void Save(CIniFile& ini, std::string_view section) const;

    bool operator==(const CMailAccount&) const = default;

    std::string guid;
    std::string name;
    std::string senderName;
    std::string senderAddress;
    std::string serverAddress;
    int serverPort = 25;
    int connectionSecurity = kSecurityNone;
    bool authenticationRequired = false;
    std::string userName;
    std::string password;
    bool useSecureAuthentication = false;  // CRAM-MD5 only
};

// The message number of the first rule the account breaks, 0 when it is valid.
TextId ValidateMailAccount(const CMailAccount& account);

}  // namespace vm
