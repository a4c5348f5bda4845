#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/text_id.h"
#include "presentation/program/program_version.h"

namespace vm {

class CSettings;

// What the update check makes of the server's "/version.ini" and the
// program's own version, and when the automatic check is due. The HTTP
// request itself is update_info_download.h's.
namespace update_check {

// Texts.

// Section and keys of the update information.
inline constexpr const char* kSection = "Vaultmoor64";
inline constexpr const char* kVersionKey = "Version";
inline constexpr const char* kDownloadKey = "Download";

// The server sends at most this many characters that are read.
inline constexpr std::size_t kMaxResponseLength = 10239;

}  // namespace update_check

// Splits a version text at "." and converts up to four parts (the decimal
// number at the start of each, 0 when none). Returns how many parts there
// were, at most 4.
int SplitVersion(std::string_view text, VersionNumber& version);

// Whether `server` is newer than `own`: (major, minor) and then (build,
// revision), each part taken as a 16-bit number.
bool IsNewerVersion(const VersionNumber& server, const VersionNumber& own);

// A download file name from the server is used only when it is a plain file
// name: letters, digits, ".", "-" and "_", not starting with "." (so neither
// a path, nor "..", nor an address of its own).
bool IsPlainDownloadName(std::string_view name);

// What the dialog shows after a check.
struct UpdateCheckOutcome {
    TextId messageId = TextId::kUpdateNoInformation;
    // The server's version, when it named one.
    std::optional<VersionNumber> serverVersion;
    bool showHomepage = false;
    bool showDownload = false;
    // The plain file name to download; empty when there is none.
    std::string downloadFile;
    // An automatic check closes the dialog unseen unless a newer version
    // was found.
    bool closesUnseen = false;
};

// `response`: the text read from the server (possibly empty or cut short);
// `own`: the program's version, none when it cannot be read.
UpdateCheckOutcome DecideUpdateCheck(std::string_view response,
                                     const std::optional<VersionNumber>& own, bool automatic);

// The automatic check at start-up: when AutoCheck is on and LastAutoCheck
// plus AutoCheckInterval days is not later than today at 00:00, sets
// LastAutoCheck to today at 00:00 and returns true (the check is to run).
bool TakeAutomaticCheckTurn(CSettings& settings, const CDateTime& now);

// The home-page server setting split into host and port ("host" or
// "host:port"; port 80 when none). Nullopt when the host is empty or holds
// characters that do not belong in a host name, or the port is not 1-65535.
struct HostAndPort {
    std::string host;
    int port = 80;
};
std::optional<HostAndPort> SplitHostSetting(std::string_view setting);

// "http://" + host + "/" + file.
std::string DownloadAddress(std::string_view hostSetting, std::string_view file);

}  // namespace vm
