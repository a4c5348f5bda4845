/*
 * Reads and writes a mail account's job-file keys, with the password going through the
 * scrambled-string accessors under the mail table set. ValidateMailAccount checks the fields
 * needed to send, in a fixed order.
 */
#include "job/mail_account.h"

#include "base/ini_file.h"
#include "base/scramble.h"
#include "base/text_id.h"
#include "platform/guid.h"

namespace vm {

void CMailAccount::Load(const CIniFile& ini, std::string_view section) {
    guid = ini.GetString(section, "GUID");
    // An empty GUID would let such accounts overwrite each other in the map.
    if (guid.empty())
        guid = NewGuidText();
    name = ini.GetString(section, "Name");
    senderName = ini.GetString(section, "SenderName");
    senderAddress = ini.GetString(section, "SenderAddress");
    serverAddress = ini.GetString(section, "ServerAddress");
    // Missing keys take defaults: port 25, no connection security, and no authentication.
    serverPort = ini.GetInt(section, "ServerPort", 25);
    connectionSecurity = ini.GetInt(section, "ConnectionSecurity", kSecurityNone);
    authenticationRequired = ini.GetBool(section, "AuthenticationRequired", false);
    userName = ini.GetString(section, "UserName");
    // The scrambled form is read and unscrambled with the same table set that Save uses.
    password = ini.GetScrambledString(section, "Password", {}, ScrambleTableSet::kMail);
    useSecureAuthentication = ini.GetBool(section, "UseSecureAuthentication", false);
}

void CMailAccount::Save(CIniFile& ini, std::string_view section) const {
    ini.SetString(section, "GUID", guid);
    ini.SetString(section, "Name", name);
    ini.SetString(section, "SenderName", senderName);
    ini.SetString(section, "SenderAddress", senderAddress);
    ini.SetString(section, "ServerAddress", serverAddress);
    ini.SetInt(section, "ServerPort", serverPort);
    ini.SetInt(section, "ConnectionSecurity", connectionSecurity);
    ini.SetBool(section, "AuthenticationRequired", authenticationRequired);
    ini.SetString(section, "UserName", userName);
    ini.SetScrambledString(section, "Password", password, ScrambleTableSet::kMail);
    ini.SetBool(section, "UseSecureAuthentication", useSecureAuthentication);
}

TextId ValidateMailAccount(const CMailAccount& account) {
    // The checks run in field order, and only the first missing item is reported.
    if (account.name.empty())
        return TextId::kAccountNoName;
    if (account.senderAddress.empty())
        return TextId::kAccountNoSender;
    if (account.serverAddress.empty())
        return TextId::kAccountNoServer;
    // Zero or a negative port counts as missing.
    if (account.serverPort <= 0)
        return TextId::kAccountNoPort;
    // A user name and password are required only when authentication is on.
    if (account.authenticationRequired && (account.userName.empty() || account.password.empty()))
        return TextId::kAccountNoLogin;
    // A default-constructed TextId means the account passed every check.
    return TextId{};
}

}  // namespace vm
