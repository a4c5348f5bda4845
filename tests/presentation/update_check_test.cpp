/*
 * Tests the update check in its separate steps. DecideUpdateCheck turns the server's version file
 * text and the program's own version into a message, the buttons to show and a file to offer.
 * TakeAutomaticCheckTurn decides from the settings whether a scheduled check is due and marks the
 * day as taken. SplitHostSetting validates the configured host. On POSIX, DownloadUpdateInfo is
 * run against a local HTTP test server. Info builds a version file in the expected form, so each
 * table case varies one aspect of it.
 */
#include "presentation/options/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "presentation/options/update_info_download.h"
#include "settings/settings.h"
#ifndef _WIN32
#include "support/http_test_server.h"
#endif

namespace vm {
namespace {

namespace uc = update_check;

constexpr VersionNumber kOwn{{2, 4, 0, 7}};

// Lines end in CRLF; an empty download still writes the key, with no value.
std::string Info(const std::string& version, const std::string& download = {}) {
    return "[Vaultmoor64]\r\nVersion=" + version + "\r\nDownload=" + download + "\r\n";
}

// A version equal to or older than the own one gives the latest-installed message with no buttons,
// yet a valid file name is still reported. Parts compare as numbers, so 2.10 beats 2.4. The
// download button appears only for a newer version with a plain file name; otherwise only the
// homepage button is shown.
TEST(UpdateCheckDecision, ServerAnswersGiveMessageButtonsAndFile) {
    struct Case {
        const char* name;
        std::string response;
        bool automatic;
        TextId message;
        bool homepage, download, closesUnseen;
        std::string file;
        std::string shownVersion;  // empty: none shown
    } cases[] = {
        {"same version", Info("2.4.0.7", "setup.exe"), false, TextId::kUpdateLatestInstalled, false,
         false, false, "setup.exe", "2.4.0.7"},
        {"same version, automatic", Info("2.4.0.7"), true, TextId::kUpdateLatestInstalled, false,
         false, true, "", "2.4.0.7"},
        {"older build", Info("2.4.0.6"), false, TextId::kUpdateLatestInstalled, false, false, false,
         "", "2.4.0.6"},
        {"numeric, not textual", Info("2.10.0.0", "vaultmoor-2.10.0.0_amd64.deb"), false,
         TextId::kUpdateAvailableDownload, true, true, false, "vaultmoor-2.10.0.0_amd64.deb",
         "2.10.0.0"},
        {"newer revision, automatic stays", Info("2.4.0.8"), true, TextId::kUpdateAvailableVisit,
         true, false, false, "", "2.4.0.8"},
        {"newer, no download key", "[Vaultmoor64]\nVersion=3.0.0.0\n", false,
         TextId::kUpdateAvailableVisit, true, false, false, "", "3.0.0.0"},
        {"decimal prefixes", Info("3x.1beta.0.0"), false, TextId::kUpdateAvailableVisit, true,
         false, false, "", "3.1.0.0"},
        // 65540 wraps to 4 in 16 bits: 2.4.0.0, older than 2.4.0.7.
        {"parts compared as 16-bit numbers", Info("2.65540.0.0"), false,
         TextId::kUpdateLatestInstalled, false, false, false, "", "2.65540.0.0"},
        {"a path is no download", Info("3.0.0.0", "../etc/passwd"), false,
         TextId::kUpdateAvailableVisit, true, false, false, "", "3.0.0.0"},
        {"an address is no download", Info("3.0.0.0", "http://evil.example/x.exe"), false,
         TextId::kUpdateAvailableVisit, true, false, false, "", "3.0.0.0"},
        {"a name with a space is no download", Info("3.0.0.0", "set up.exe"), false,
         TextId::kUpdateAvailableVisit, true, false, false, "", "3.0.0.0"},
        {"two parts", Info("2.9"), false, TextId::kUpdateNoInformation, false, false, false, "",
         ""},
        {"first number 0", Info("0.9.9.9"), false, TextId::kUpdateNoInformation, false, false,
         false, "", ""},
        {"no section", "[Vaultmoor32]\nVersion=9.0.0.0\n", false, TextId::kUpdateNoInformation,
         false, false, false, "", ""},
        {"no section, automatic", "<html>404</html>", true, TextId::kUpdateNoInformation, false,
         false, true, "", ""},
        {"empty answer", "", false, TextId::kUpdateNoInformation, false, false, false, "", ""},
    };
    // Two parts, a leading 0, a wrong section or an empty answer all give no information. Only the
    // two automatic cases without anything new close unseen; an automatic check that finds a newer
    // version stays open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateCheckOutcome outcome = DecideUpdateCheck(c.response, kOwn, c.automatic);
        EXPECT_EQ(outcome.messageId, c.message);
        EXPECT_EQ(outcome.showHomepage, c.homepage);
        EXPECT_EQ(outcome.showDownload, c.download);
        EXPECT_EQ(outcome.closesUnseen, c.closesUnseen);
        EXPECT_EQ(outcome.downloadFile, c.file);
        // A missing server version is compared as the empty string, matching the cases that show
        // none.
        EXPECT_EQ(outcome.serverVersion ? VersionText(*outcome.serverVersion) : "", c.shownVersion);
    }
}

TEST(UpdateCheckDecision, UnknownOwnVersionStopsBeforeTheServer) {
    // Without an own version nothing is compared, so even a newer answer yields no server version;
    // the automatic form still closes unseen.
    const UpdateCheckOutcome manual = DecideUpdateCheck(Info("3.0.0.0"), std::nullopt, false);
    EXPECT_EQ(manual.messageId, TextId::kUpdateNoOwnVersion);
    EXPECT_FALSE(manual.closesUnseen);
    EXPECT_FALSE(manual.serverVersion);
    EXPECT_TRUE(DecideUpdateCheck(Info("3.0.0.0"), std::nullopt, true).closesUnseen);
}

TEST(UpdateCheckDecision, DownloadNamesMustBePlainFileNames) {
    for (const char* good : {"setup.exe", "Vaultmoor-1.2.3_amd64.deb", "a"})
        EXPECT_TRUE(IsPlainDownloadName(good)) << good;
    // Separators, a leading dot, spaces, URL punctuation, percent escapes and bytes above 0x7F are
    // refused, as is an empty name; only plain names pass.
    for (const char* bad : {"", "..", ".hidden", "dir/setup.exe", "..\\x.exe", "a b", "http:x",
                            "x?y=1", "x#y", "%2e%2e", "\xC3\xA4.exe"})
        EXPECT_FALSE(IsPlainDownloadName(bad)) << bad;
}

TEST(UpdateCheckDecision, VersionsShowAsFourNumbers) {
    EXPECT_EQ(VersionText(VersionNumber{{2, 10, 0, 65535}}), "2.10.0.65535");
    VersionNumber split;
    // Only the first four parts are kept and the number of parts read is returned; an empty text
    // still counts as one part and leaves all four zero.
    EXPECT_EQ(SplitVersion("1.2.3.4.5", split), 4);
    EXPECT_EQ(split, (VersionNumber{{1, 2, 3, 4}}));
    EXPECT_EQ(SplitVersion("", split), 1);
    EXPECT_EQ(split, VersionNumber{});
}

CDateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
    CDateTime value;
    value.SetDate(year, month, day);
    value.SetTime(hour, minute, 0);
    return value;
}

TEST(UpdateCheckSchedule, DueWhenTheIntervalHasPassedByMidnight) {
    struct Case {
        const char* name;
        bool autoCheck;
        int interval;
        CDateTime last, now;
        bool due;
    } cases[] = {
        {"off", false, 0, At(1970, 1, 1), At(2026, 12, 13, 9, 30), false},
        {"interval 0, checked today", true, 0, At(2026, 12, 13), At(2026, 12, 13, 23, 59), true},
        {"interval 7, six days", true, 7, At(2026, 12, 7), At(2026, 12, 13, 23, 59), false},
        {"interval 7, seven days", true, 7, At(2026, 12, 6), At(2026, 12, 13, 0, 1), true},
        {"interval 7, never before", true, 7, At(1970, 1, 1), At(2026, 12, 13, 8, 0), true},
        {"interval 7, clock set back", true, 7, At(2027, 1, 1), At(2026, 12, 13, 8, 0), false},
    };
    // Due is judged by calendar day: seven days back is due even at 00:01, six days back is not
    // due even at 23:59. Interval 0 is due again on the same day. A last check dated after now, as
    // after the clock was set back, is not due.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettings settings;
        settings.SetAutoCheck(c.autoCheck);
        settings.SetAutoCheckInterval(c.interval);
        settings.SetLastAutoCheck(c.last);
        EXPECT_EQ(TakeAutomaticCheckTurn(settings, c.now), c.due);
        // The check is taken for the day: at midnight, whatever it finds.
        EXPECT_EQ(settings.LastAutoCheck(),
                  c.due ? At(c.now.Year(), c.now.Month(), c.now.Day()) : c.last);
    }
}

TEST(UpdateCheckHost, SettingGivesHostAndPort) {
    // A setting without a colon gets port 80.
    const auto ok = [](const char* setting, const char* host, int port) {
        const std::optional<HostAndPort> split = SplitHostSetting(setting);
        ASSERT_TRUE(split) << setting;
        EXPECT_EQ(split->host, host);
        EXPECT_EQ(split->port, port);
    };
    ok("www.vaultmoor.org", "www.vaultmoor.org", 80);
    ok("127.0.0.1:8080", "127.0.0.1", 8080);
    // Refused: an empty host or port, port 0 or above 65535, non-digits in the port, and any
    // slash, at sign or space.
    for (const char* bad : {"", ":80", "host:", "host:0", "host:65536", "host:8x", "a/b",
                            "user@host", "host name", "host/path:80"})
        EXPECT_FALSE(SplitHostSetting(bad)) << bad;
    // The address is http, the host setting including its port, then one slash and the file name.
    EXPECT_EQ(DownloadAddress("127.0.0.1:8080", "setup.exe"), "http://127.0.0.1:8080/setup.exe");
}

// The request against a real server on loopback. The server is a Python
// script run as a POSIX process; tests/windows/http_get_test.cpp has the
// Windows transport answer a server of its own.
#ifndef _WIN32
class UpdateInfoDownloadTest : public ::testing::Test {
protected:
    // Start returns an error text, empty on success.
    void SetUp() override { ASSERT_EQ(server_.Start(), ""); }

    test::HttpTestServer server_;
};

TEST_F(UpdateInfoDownloadTest, GetsTheFileUncachedAsVaultmoor) {
    server_.Serve("version.ini", Info("2.10.0.0", "setup.exe"));
    EXPECT_EQ(DownloadUpdateInfo(server_.Host()), Info("2.10.0.0", "setup.exe"));
    const std::string requests = server_.Requests();
    // The request must ask for version.ini over HTTP/1.1, name the program in User-Agent and tell
    // both HTTP/1.1 and HTTP/1.0 caches not to answer.
    EXPECT_NE(requests.find("GET /version.ini HTTP/1.1"), std::string::npos) << requests;
    EXPECT_NE(requests.find("User-Agent: Vaultmoor\n"), std::string::npos) << requests;
    EXPECT_NE(requests.find("Cache-Control: no-cache\n"), std::string::npos) << requests;
    EXPECT_NE(requests.find("Pragma: no-cache\n"), std::string::npos) << requests;
}

TEST_F(UpdateInfoDownloadTest, ReadsAtMostTheLimit) {
    // 20000 filler bytes push the answer past kMaxResponseLength; the result is its first
    // kMaxResponseLength bytes rather than an empty failure.
    const std::string big = Info("3.0.0.0") + std::string(20000, ';');
    server_.Serve("version.ini", big);
    EXPECT_EQ(DownloadUpdateInfo(server_.Host()), big.substr(0, uc::kMaxResponseLength));
}

TEST_F(UpdateInfoDownloadTest, FailuresGiveAnEmptyText) {
    // No file on the server (404), a refused connection and a bad setting.
    EXPECT_EQ(DownloadUpdateInfo(server_.Host()), "");
    const std::string host = server_.Host();
    server_.Stop();
    // After Stop the port refuses connections; the call must return empty within five seconds.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DownloadUpdateInfo(host), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A host setting with a path gives the same empty text.
    EXPECT_EQ(DownloadUpdateInfo("127.0.0.1:80/x"), "");
}
#endif

}  // namespace
}  // namespace vm
