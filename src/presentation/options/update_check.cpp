/*
 * Decides what an update check reports. The server's answer is parsed as INI text, its version is
 * compared with the program's own, and its download name is accepted only when plain. Separate
 * helpers decide when the automatic check is due (advancing the stored date) and split the server
 * setting into host and port. DecideUpdateCheck starts from the no-information message, and only a
 * readable server version with a nonzero first part moves it on.
 */
#include "presentation/options/update_check.h"

#include <charconv>
#include <cstdint>

#include "base/ini_file.h"
#include "base/text_id.h"
#include "presentation/widgets/leading_number.h"
#include "settings/settings.h"

namespace vm {

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Two parts as one 32-bit word, the first in the high half.
std::uint32_t Word(std::uint32_t high, std::uint32_t low) {
    // Only the low 16 bits of each part count. For example, high 1 and low 2 give 0x00010002.
    return (high & 0xFFFFu) << 16 | (low & 0xFFFFu);
}

}  // namespace

int SplitVersion(std::string_view text, VersionNumber& version) {
    version = {};
    int count = 0;
    // At most four parts are read, and text after the fourth dot is ignored. A text without dots
    // still yields one part, and "1.2.3" gives {1, 2, 3, 0} with a count of 3.
    while (count < 4) {
        const std::size_t dot = text.find('.');
        version.parts[count] = static_cast<std::uint32_t>(LeadingNumber(text.substr(0, dot)));
        ++count;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return count;
}

bool IsNewerVersion(const VersionNumber& server, const VersionNumber& own) {
    const std::uint32_t serverHigh = Word(server.parts[0], server.parts[1]);
    const std::uint32_t ownHigh = Word(own.parts[0], own.parts[1]);
    if (serverHigh != ownHigh)
        return serverHigh > ownHigh;
    return Word(server.parts[2], server.parts[3]) > Word(own.parts[2], own.parts[3]);
}

bool IsPlainDownloadName(std::string_view name) {
    // Together with the loop below, any '/', '\\' or ':' rejects the name.
    if (name.empty() || name.front() == '.')
        return false;
    for (const char c : name) {
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

UpdateCheckOutcome DecideUpdateCheck(std::string_view response,
                                     const std::optional<VersionNumber>& own, bool automatic) {
    UpdateCheckOutcome outcome;
    // Without the program's own version nothing is compared, and an automatic check closes unseen.
    if (!own) {
        outcome.messageId = TextId::kUpdateNoOwnVersion;
        outcome.closesUnseen = automatic;
        return outcome;
    }
    outcome.messageId = TextId::kUpdateNoInformation;
    outcome.closesUnseen = automatic;
    if (response.empty())
        return outcome;
    CIniFile ini;
    ini.Parse(response);
    VersionNumber server;
    const std::string versionText =
        ini.GetString(update_check::kSection, update_check::kVersionKey, "");
    // Fewer than four parts, or a first part of 0, keeps the no-information message. A missing
    // Version key yields an empty text, which gives one part and ends here.
    if (SplitVersion(versionText, server) < 4 || server.parts[0] == 0)
        return outcome;

    outcome.serverVersion = server;
    const std::string download =
        ini.GetString(update_check::kSection, update_check::kDownloadKey, "");
    // An unusable download name is dropped without a message; the server version is still
    // reported.
    if (IsPlainDownloadName(download))
        outcome.downloadFile = download;
    if (IsNewerVersion(server, *own)) {
        outcome.showHomepage = true;
        // A newer version always shows the dialog, even for an automatic check. The download is
        // offered only when a plain name came with it.
        outcome.showDownload = !outcome.downloadFile.empty();
        outcome.messageId =
            outcome.showDownload ? TextId::kUpdateAvailableDownload : TextId::kUpdateAvailableVisit;
        outcome.closesUnseen = false;
    } else {
        outcome.messageId = TextId::kUpdateLatestInstalled;
        outcome.closesUnseen = automatic;
    }
    return outcome;
}

bool TakeAutomaticCheckTurn(CSettings& settings, const CDateTime& now) {
    if (!settings.AutoCheck())
        return false;
    // The comparison uses today at 00:00, so the time of day plays no part. With an interval of 7
    // and the last check on day 10, the check is due from day 17.
    const CDateTime today = CDateTime::FromDayNumber(now.DayNumber());
    const CDateTime due =
        settings.LastAutoCheck().Add(CDateTimeSpan(settings.AutoCheckInterval(), 0, 0, 0));
    if (due.Compare(today) > 0)
        return false;
    // The stored date advances before the check itself runs, so it moves on whether or not that
    // check later succeeds.
    settings.SetLastAutoCheck(today);
    return true;
}

std::optional<HostAndPort> SplitHostSetting(std::string_view setting) {
    HostAndPort result;
    const std::size_t colon = setting.find(':');
    std::string_view host = setting.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view port = setting.substr(colon + 1);
        int value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The whole text after the first colon must be a number from 1 to 65535. "host:",
        // "host:80x" and "host:0" all fail.
        if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 ||
            value > 65535)
            return std::nullopt;
        result.port = value;
    }
    // Both the port and the host must pass. For example, "example:8080" gives host "example" and
    // port 8080.
    if (host.empty())
        return std::nullopt;
    for (const char c : host) {
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_')
            return std::nullopt;
    }
    result.host = std::string(host);
    return result;
}

std::string DownloadAddress(std::string_view hostSetting, std::string_view file) {
    // The setting is used as given, so any ":port" part stays in the address.
    return "http://" + std::string(hostSetting) + "/" + std::string(file);
}

}  // namespace vm
