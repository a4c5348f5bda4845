/*
 * Tests the mail account record, the map that holds accounts by GUID, and the table of mail
 * character encodings. An account is written to and read from a CIniFile section with its password
 * scrambled. Reading resets every field the section lacks to its default. ValidateMailAccount
 * checks its rules in a fixed order and reports the first that fails. The encoding functions map
 * between table index, charset name and display name, falling back to ISO Western European.
 */
#include "job/mail_account.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/ini_file.h"
#include "job/mail_account_map.h"
#include "job/mail_encoding.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Sets every field away from its default and gives the password non-ASCII characters and spaces. A
// round trip then shows that each field and the password scrambling survive.
CMailAccount FullAccount() {
    CMailAccount a;
    a.guid = "{11111111-2222-3333-4444-555555555555}";
    a.name = "Office";
    a.senderName = "Backup Bot";
    a.senderAddress = "bot@example.org";
    a.serverAddress = "smtp.example.org";
    a.serverPort = 465;
    a.connectionSecurity = kSecuritySslTls;
    a.authenticationRequired = true;
    a.userName = "bot";
    a.password = "pässwörd€ with spaces";
    a.useSecureAuthentication = true;
    return a;
}

TEST(MailAccountTest, NewAccountDefaults) {
    const CMailAccount a;
    EXPECT_TRUE(a.guid.empty());
    EXPECT_TRUE(a.name.empty());
    EXPECT_TRUE(a.senderAddress.empty());
    EXPECT_TRUE(a.password.empty());
    EXPECT_EQ(a.serverPort, 25);
    EXPECT_EQ(a.connectionSecurity, kSecurityNone);
    EXPECT_FALSE(a.authenticationRequired);
    EXPECT_FALSE(a.useSecureAuthentication);
}

TEST(MailAccountTest, SaveLoadRoundTripThroughFileScramblesPassword) {
    const TempDir temp("vm_mail_account_");
    const std::string path = temp.PathOf("round_trip.vmj");
    const CMailAccount saved = FullAccount();
    {
        CIniFile ini;
        saved.Save(ini, "MailAccount_0");
        // Eleven keys, one for each field set in FullAccount.
        ASSERT_EQ(ini.Sections().Find("MailAccount_0")->size(), 11u);
        ASSERT_TRUE(ini.Save(path));
    }
    CIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    const std::string stored = ini.GetString("MailAccount_0", "Password");
    EXPECT_EQ(stored.size(), 62u);
    // The stored value does not hold the password as plain text.
    EXPECT_EQ(stored.find("pässwörd"), std::string::npos);
    // The archive table set must not read a mail password.
    EXPECT_NE(UnscrambleText(stored, ScrambleTableSet::kArchive), saved.password);

    CMailAccount loaded;
    loaded.Load(ini, "MailAccount_0");
    EXPECT_EQ(loaded, saved);
}

TEST(MailAccountTest, MissingKeysGiveDefaultsAndMalformedPasswordIsEmpty) {
    CIniFile ini;
    ini.Parse("[MailAccount_0]\nName=Home\nPassword=secret\n");
    // Loading into a fully set account shows that absent keys reset fields to defaults rather than
    // keeping old values. A password not in scrambled form reads as empty. A missing GUID is
    // replaced by a new one of 38 characters, the length of FullAccount's braced GUID.
    CMailAccount a = FullAccount();
    a.Load(ini, "MailAccount_0");
    EXPECT_EQ(a.guid.size(), 38u);
    EXPECT_EQ(a.name, "Home");
    EXPECT_TRUE(a.password.empty());
    EXPECT_TRUE(a.senderName.empty());
    EXPECT_TRUE(a.serverAddress.empty());
    EXPECT_EQ(a.serverPort, 25);
    EXPECT_EQ(a.connectionSecurity, kSecurityNone);
    EXPECT_FALSE(a.authenticationRequired);
    EXPECT_FALSE(a.useSecureAuthentication);

    CMailAccount again;
    again.Load(ini, "MailAccount_0");
    // Each load without a GUID makes a fresh one, so two loads of the same section differ.
    EXPECT_NE(again.guid, a.guid);
}

TEST(MailAccountTest, EqualityIncludesPassword) {
    CMailAccount a = FullAccount();
    CMailAccount b = a;
    EXPECT_EQ(a, b);
    b.password += "!";
    EXPECT_NE(a, b);
}

struct AccountValidationCase {
    const char* what;
    void (*change)(CMailAccount&);
    TextId expected;
};

// Rules apply in order: name, sender address, server, port, then login. Clearing both name and
// server yields the name error, and clearing both server and port yields the server error. Port 0
// and negative ports fail alike. The sender name may be empty. User name and password are required
// only while authentication is.
TEST(MailAccountValidationTest, FirstFailingRuleWins) {
    const AccountValidationCase cases[] = {
        {"valid", [](CMailAccount&) {}, TextId{}},
        {"sender name may be empty", [](CMailAccount& a) { a.senderName.clear(); }, TextId{}},
        {"no name",
         [](CMailAccount& a) {
             a.name.clear();
             a.serverAddress.clear();
         },
         TextId::kAccountNoName},
        {"no sender address", [](CMailAccount& a) { a.senderAddress.clear(); },
         TextId::kAccountNoSender},
        {"no server",
         [](CMailAccount& a) {
             a.serverAddress.clear();
             a.serverPort = 0;
         },
         TextId::kAccountNoServer},
        {"port 0", [](CMailAccount& a) { a.serverPort = 0; }, TextId::kAccountNoPort},
        {"negative port", [](CMailAccount& a) { a.serverPort = -25; }, TextId::kAccountNoPort},
        {"no user name", [](CMailAccount& a) { a.userName.clear(); }, TextId::kAccountNoLogin},
        {"no password", [](CMailAccount& a) { a.password.clear(); }, TextId::kAccountNoLogin},
        {"no login needed",
         [](CMailAccount& a) {
             a.authenticationRequired = false;
             a.userName.clear();
             a.password.clear();
         },
         TextId{}},
    };
    for (const auto& c : cases) {
        // Each case starts from a valid account, so only its own change can fail a rule.
        CMailAccount account = FullAccount();
        c.change(account);
        EXPECT_EQ(ValidateMailAccount(account), c.expected) << c.what;
    }
}

CMailAccount Named(const std::string& guid, const std::string& name) {
    CMailAccount a;
    a.guid = guid;
    a.name = name;
    return a;
}

TEST(MailAccountMapTest, ReplaceRemoveAndLookup) {
    CMailAccountMap map;
    // AddOrReplace with a known GUID replaces the account. Name lookup then follows the new name,
    // and the old name finds nothing.
    map.AddOrReplace(Named("{A}", "Office"));
    map.AddOrReplace(Named("{A}", "Home"));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.GetByName("Office"), nullptr);
    EXPECT_EQ(map.GetByName("Home")->guid, "{A}");
    EXPECT_TRUE(map.RemoveByGuid("{A}"));
    EXPECT_EQ(map.GetByName("Home"), nullptr);
    EXPECT_TRUE(map.empty());
}

// Load merges into the accounts already held: {X}, absent from the file, stays, while {Y} is
// replaced and its old name no longer resolves. Save numbers sections from MailAccount_0, one per
// account.
TEST(MailAccountMapTest, LoadAddsToAccountsAlreadyHeld) {
    CMailAccountMap first;
    first.AddOrReplace(Named("{X}", "Job A account"));
    first.AddOrReplace(Named("{Y}", "Old name"));

    CMailAccountMap second;
    second.AddOrReplace(Named("{Y}", "New name"));
    CIniFile ini;
    second.Save(ini);
    EXPECT_EQ(ini.GetString("MailAccount_0", "GUID"), "{Y}");
    EXPECT_FALSE(ini.HasSection("MailAccount_1"));

    first.Load(ini);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_NE(first.GetByGuid("{X}"), nullptr);
    EXPECT_EQ(first.GetByGuid("{Y}")->name, "New name");
    EXPECT_EQ(first.GetByName("Old name"), nullptr);
}

// The 22 entries' text ids run consecutively from the Arabic (Windows) id, and every charset is
// unique. Index and charset lookups invert each other for every entry.
TEST(MailEncodingTest, TableIsCompleteAndConsistent) {
    ASSERT_EQ(kMailEncodings.size(), 22u);
    std::set<std::string_view> charsets;
    for (size_t i = 0; i < kMailEncodings.size(); ++i) {
        EXPECT_EQ(static_cast<int>(kMailEncodings[i].textId),
                  static_cast<int>(TextId::kEncodingArabicWindows) + static_cast<int>(i));
        EXPECT_TRUE(charsets.insert(kMailEncodings[i].charset).second);
        EXPECT_EQ(MailEncodingIndex(kMailEncodings[i].charset), i);
        EXPECT_EQ(MailEncodingCharset(static_cast<int>(i)), kMailEncodings[i].charset);
    }
    EXPECT_EQ(MailEncodingDisplayName(0), "Arabic (Windows)");
    EXPECT_EQ(MailEncodingDisplayName(7), "Cyrilic (KOI8-R)");
    EXPECT_EQ(kMailEncodings[12].charset, "ks_c_5601");
    EXPECT_EQ(kMailEncodings.back().charset, "windows-1252");
}

// Empty and unknown charsets map to iso-8859-1, and charset lookup ignores case. Indices outside 0
// to 21, such as -1 or 22, also give iso-8859-1.
TEST(MailEncodingTest, EmptyOrUnknownShowsWesternEuropeanIso) {
    const size_t iso = MailEncodingIndex("iso-8859-1");
    EXPECT_EQ(MailEncodingDisplayName(iso), "Western European (ISO)");
    EXPECT_EQ(MailEncodingIndex(""), iso);
    EXPECT_EQ(MailEncodingIndex("x-unknown"), iso);
    EXPECT_EQ(MailEncodingIndex("UTF-8"), MailEncodingIndex("utf-8"));
    EXPECT_EQ(MailEncodingCharset(-1), "iso-8859-1");
    EXPECT_EQ(MailEncodingCharset(22), "iso-8859-1");
}

}  // namespace
}  // namespace vm
