// Mail actions and the test mail against the SMTP test server on loopback.

#include "actions/mail_sender.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "fake_action_run.h"
#include "platform/error_codes.h"
#include "platform/process.h"
#include "smtp_test_server.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::FakeActionRun;
using test::ReadWholeFile;

// The run's log as FakeActionRun hands it out, with CRLF line ends and bytes beyond ASCII; stored
// attachments and unpacked zips are compared byte for byte against it.
constexpr const char* kLogText =
    "Backup log\r\nBackupResult=0\r\nGr\xC3\xBC\xC3\x9F"
    "e";

// Runs an archive command with the 7-Zip program, as the run's archive
// engine would.
int RunSevenZip(const std::string& directory, const std::vector<std::string>& arguments) {
    CProcess process;
    // When the program cannot be started, 2 is returned so the caller sees a nonzero result;
    // otherwise the process's own exit code comes back after a wait with no time limit.
    if (process.Start("7zz", arguments, directory, CProcess::Streams::kSilent) != 0)
        return 2;
    process.Wait(CProcess::kNoLimit);
    return process.ExitCode();
}

// One SMTP test server is shared by every test in the suite, while SetUp builds a fresh account,
// fake run and mail action each time; tests that loop over cases call SetUp again so each case
// starts with empty boxes, saved logs and archive commands.
class MailSenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<test::SmtpTestServer>();
        // Start returns an error text that is empty on success; it is stored here and asserted in
        // SetUp, so each test fails with the message when the server did not start. The listener
        // is later looked up by the name "all".
        startError_ = server_->Start({"all:plain:*"});
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // When SetUp is called by hand inside a loop, a failure here leaves only SetUp, not the
        // loop.
        ASSERT_EQ(startError_, "") << "SMTP test server";
        account_.guid = "{0A0A0A0A-1111-2222-3333-444444444444}";
        account_.name = "Office";
        account_.senderName = "Backup Robot";
        account_.senderAddress = "backup@example.org";
        account_.serverAddress = "127.0.0.1";
        // Authentication is required with the test server's user, so every send authenticates
        // unless a case turns it off.
        account_.serverPort = server_->Port("all");
        account_.authenticationRequired = true;
        account_.userName = test::kSmtpTestUser;
        account_.password = test::kSmtpTestPassword;
        run_ = std::make_unique<FakeActionRun>(Options());
        // The run finds the account through the action's mailAccount guid; tests that change
        // account_ afterwards call AddOrReplace again so the run sees the change.
        run_->accounts.AddOrReplace(account_);
        run_->logText = kLogText;
        run_->values.jobPath = "/jobs/Nightly.vmj";
        // Result 1 expands $BACKUP_RESULT$ to "1" and $BACKUP_TEXTRESULT$ to "There were errors",
        // as the first test's subject and body show.
        run_->values.resultCode = 1;
        // The file name of this path becomes the attachment's name and, with .zip in place of
        // .log, the zip's name.
        run_->values.logFilePath = "/backup/logs/Nightly_2024_03_01_09_08_07.log";

        action_.type = kActionMail;
        action_.mailAccount = account_.guid;
        // This encoding is what the stored message reports in charset.txt.
        action_.mailEncoding = "iso-8859-1";
        // The list mixes ';' and ',' separators, bare and named addresses, and a quoted display
        // name that itself holds a comma; to.txt shows three receivers, so the quoted comma does
        // not split.
        action_.mailReceiver =
            R"(admin@example.org; Ops <ops@example.org>, "Doe, Jane" <jane@example.org>)";
        // With jobPath ending in Nightly.vmj and result 1, this becomes "Backup Nightly: There
        // were errors".
        action_.mailSubject = "Backup $JOB_NAME$: $BACKUP_TEXTRESULT$";
        action_.mailBody =
            "Result $BACKUP_RESULT$, log $LOGFILE_PATH$\nGr\xC3\xBC\xC3\x9F"
            "e";
    }

    static SmtpClientOptions Options() {
        SmtpClientOptions options;
        // All three client timeouts are two seconds, which keeps the unreachable-server cases well
        // under the 20-second bound checked below.
        options.timeouts = {milliseconds(2000), milliseconds(2000), std::chrono::seconds(2)};
        return options;
    }

    // Sends the action's mail; returns the directory of the message the
    // server stored, empty when none arrived.
    fs::path Send() {
        // Comparing counts before and after makes a send that stored nothing return an empty path
        // even though earlier tests left messages on the server; more than one new message also
        // gives empty.
        const size_t before = server_->Messages().size();
        // The return value is not used; failures are seen through run_->boxes.
        SendMail(*run_, action_);
        const std::vector<fs::path> messages = server_->Messages();
        return messages.size() == before + 1 ? messages.back() : fs::path();
    }

    // Every temporary copy of the log is gone again.
    void ExpectCopiesRemoved() const {
        // Each saved copy sits in a directory of its own, so a missing parent directory shows that
        // both the file and its directory were removed.
        for (const std::string& path : run_->savedLogs)
            EXPECT_FALSE(fs::exists(fs::path(path).parent_path())) << path;
    }

    // Static, so the server and its start result live across all tests of the suite until
    // TearDownTestSuite resets it.
    static inline std::unique_ptr<test::SmtpTestServer> server_;
    static inline std::string startError_;
    CMailAccount account_;
    CAction action_;
    std::unique_ptr<FakeActionRun> run_;
};

TEST_F(MailSenderTest, SendsTheComposedMailWithTheLogAttached) {
    action_.mailAttachLogFile = true;
    const fs::path mail = Send();
    ASSERT_FALSE(mail.empty());

    // from.txt holds the sender name and address on separate lines; to.txt holds one line per
    // receiver, display name, tab, address, with an empty name for a bare address.
    EXPECT_EQ(ReadWholeFile(mail / "from.txt"), "Backup Robot\nbackup@example.org\n");
    EXPECT_EQ(ReadWholeFile(mail / "to.txt"),
              "\tadmin@example.org\nOps\tops@example.org\nDoe, Jane\tjane@example.org\n");
    EXPECT_EQ(ReadWholeFile(mail / "subject.txt"), "Backup Nightly: There were errors");
    // Placeholders are expanded and the body's "\n" arrives as "\r\n".
    EXPECT_EQ(ReadWholeFile(mail / "body.txt"),
              "Result 1, log /backup/logs/Nightly_2024_03_01_09_08_07.log\r\nGr\xC3\xBC\xC3\x9F"
              "e");
    EXPECT_EQ(ReadWholeFile(mail / "charset.txt"), "iso-8859-1");
    EXPECT_EQ(ReadWholeFile(mail / "attachments/Nightly_2024_03_01_09_08_07.log"), kLogText);
    // No message box means no attachment problem was reported.
    EXPECT_TRUE(run_->boxes.empty());

    // The copy was written under the log's own name into a directory of its
    // own, and both are gone.
    ASSERT_EQ(run_->savedLogs.size(), 1u);
    EXPECT_EQ(fs::path(run_->savedLogs[0]).filename(), "Nightly_2024_03_01_09_08_07.log");
    // Without mailZipAttachment the archiver is never called.
    EXPECT_TRUE(run_->archiveCommands.empty());
    ExpectCopiesRemoved();
}

TEST_F(MailSenderTest, ZipsTheLogWhenAsked) {
    action_.mailAttachLogFile = true;
    action_.mailZipAttachment = true;
    // The real archiver replaces the fake's; the call is still recorded in archiveCommands, as
    // checked below.
    run_->archive = RunSevenZip;
    const fs::path mail = Send();
    ASSERT_FALSE(mail.empty());

    ASSERT_EQ(run_->archiveCommands.size(), 1u);
    // The working directory is the copy's directory with a trailing '/', and the archive paths are
    // built from it.
    const std::string directory = fs::path(run_->savedLogs.at(0)).parent_path().string() + "/";
    EXPECT_EQ(run_->archiveCommands[0].first, directory);
    // Arguments: add, zip type, the zip next to the log copy with the same stem, then the copy
    // itself.
    EXPECT_EQ(run_->archiveCommands[0].second,
              (std::vector<std::string>{"a", "-tzip", directory + "Nightly_2024_03_01_09_08_07.zip",
                                        directory + "Nightly_2024_03_01_09_08_07.log"}));
    // Only one attachment is listed, sent with a generic binary type.
    EXPECT_EQ(ReadWholeFile(mail / "types.txt"), "application/octet-stream\n");
    const fs::path zip = mail / "attachments/Nightly_2024_03_01_09_08_07.zip";
    ASSERT_TRUE(fs::exists(zip));
    // The zip replaces the log as the attachment rather than joining it.
    EXPECT_FALSE(fs::exists(mail / "attachments/Nightly_2024_03_01_09_08_07.log"));

    const fs::path unpacked = mail / "unpacked";
    // Unpacking the stored zip with the same program into a subdirectory of the message shows it
    // holds the log unchanged.
    EXPECT_EQ(RunSevenZip(mail.string(), {"x", "-o" + unpacked.string(), zip.string()}), 0);
    EXPECT_EQ(ReadWholeFile(unpacked / "Nightly_2024_03_01_09_08_07.log"), kLogText);
    EXPECT_TRUE(run_->boxes.empty());
    ExpectCopiesRemoved();
}

TEST_F(MailSenderTest, AttachmentProblemsAreShownAndTheMailStillGoesOut) {
    struct Case {
        const char* name;
        int saveLogError;
        int archiveResult;
        std::string box;
        const char* attached;  // nullptr: no attachment
    };
    // A failed copy (ENOSPC) shows the save text followed by the system error text and sends no
    // attachment; an archiver returning 2 shows the zip text and attaches the unzipped log
    // instead.
    const Case cases[] = {
        {"log copy fails", ENOSPC, 0,
         std::string(LoadText(TextId::kCantSaveMailLog)) + SystemErrorText(ENOSPC), nullptr},
        {"zip fails", 0, 2, std::string(LoadText(TextId::kCantZipMailLog)),
         "Nightly_2024_03_01_09_08_07.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Re-running SetUp gives this case a new run_, so boxes and savedLogs hold only this
        // case's entries.
        SetUp();
        action_.mailAttachLogFile = true;
        action_.mailZipAttachment = true;
        run_->saveLogError = c.saveLogError;
        // Captures c by reference, which stays valid because c outlives Send within the iteration.
        run_->archive = [&c](const std::string&, const std::vector<std::string>&) {
            return c.archiveResult;
        };
        const fs::path mail = Send();
        ASSERT_FALSE(mail.empty());
        ASSERT_EQ(run_->boxes.size(), 1u);  // once
        EXPECT_EQ(run_->boxes[0], (FakeActionRun::Box{c.box, TextId::kCaptionError}));
        if (c.attached == nullptr) {
            // "False" shows the mail went out as a single part, without an attachment.
            EXPECT_EQ(ReadWholeFile(mail / "multipart.txt"), "False");
        } else {
            EXPECT_EQ(ReadWholeFile(mail / "attachments" / c.attached), kLogText);
        }
        ExpectCopiesRemoved();
    }
}

TEST_F(MailSenderTest, AuthenticationFollowsTheAccount) {
    struct Case {
        bool required;
        bool secure;
        std::string authLine;
    };
    // Without login no auth line appears; with login, both the secure and the plain setting end in
    // CRAM-MD5, which the "all" listener offers.
    const Case cases[] = {
        {false, false, ""},
        {true, true, "auth CRAM-MD5 alice\n"},
        {true, false, "auth CRAM-MD5 alice\n"},  // the best offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.required ? "login" : "no login") + (c.secure ? " secure" : ""));
        SetUp();
        account_.authenticationRequired = c.required;
        account_.useSecureAuthentication = c.secure;
        run_->accounts.AddOrReplace(account_);
        const fs::path mail = Send();
        ASSERT_FALSE(mail.empty());
        const std::string envelope = ReadWholeFile(mail / "envelope.txt");
        // The auth line is the envelope's last line, so the substring from its start includes just
        // that line and its line break.
        const size_t auth = envelope.find("auth ");
        EXPECT_EQ(auth == std::string::npos ? "" : envelope.substr(auth), c.authLine);
    }
}

TEST_F(MailSenderTest, FailuresAreShownWithTheRightMessage) {
    // Kept alive for the whole test so its port stays open for the case that uses it.
    test::BlackholeListener silent;
    struct Case {
        const char* name;
        int port;
        const char* receiver;
        bool protocolFailure;
    };
    // Only the first case reaches a working server, which refuses the receiver with a 550 reply
    // and so yields a protocol failure; the other two fail before any SMTP exchange.
    const Case cases[] = {
        {"receiver refused", server_->Port("all"), "nobody@reject.invalid", true},
        {"nothing listens", test::ClosedPort(), "admin@example.org", false},
        {"server never answers", silent.Port(), "admin@example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        account_.serverPort = c.port;
        run_->accounts.AddOrReplace(account_);
        action_.mailReceiver = c.receiver;
        action_.mailAttachLogFile = true;

        const auto start = std::chrono::steady_clock::now();
        // Empty means the server stored no message.
        EXPECT_TRUE(Send().empty());
        // Bounded by the client's timeouts.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

        ASSERT_EQ(run_->boxes.size(), 1u);
        EXPECT_EQ(run_->boxes[0].captionId, TextId::kCaptionError);
        const std::string& text = run_->boxes[0].text;
        // The box text starts with the receiver list and the account name in quotes, then the
        // description.
        const std::string prefix = "Failed to send the mail to " + std::string(c.receiver) +
                                   " via \"Office\".\nDescription: ";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
        EXPECT_EQ(text.find("\nResponse: ") != std::string::npos, !c.protocolFailure) << text;
        if (c.protocolFailure) {
            EXPECT_NE(text.find("550"), std::string::npos) << text;  // the server's response
        }
        // The log copy is removed even when sending failed.
        ExpectCopiesRemoved();
    }
}

TEST_F(MailSenderTest, TestMailReportsSuccessOrTheFailure) {
    // One client serves both sends, so the failing second send runs after a successful first one.
    CSmtpClient connection(Options());
    // The display name before the address reaches to.txt as its own field before the tab.
    TestMailResult result = SendTestMail(account_, "Tester <tester@example.org>", connection);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.text, "Mail successfully sent!");
    EXPECT_EQ(result.captionId, TextId::kCaptionInformation);
    const fs::path mail = server_->Messages().back();
    EXPECT_EQ(ReadWholeFile(mail / "to.txt"), "Tester\ttester@example.org\n");
    // Subject and body come from the string table.
    EXPECT_EQ(ReadWholeFile(mail / "subject.txt"), LoadText(TextId::kTestMailSubject));
    // A mail's last line ends in a line break.
    EXPECT_EQ(ReadWholeFile(mail / "body.txt"),
              std::string(LoadText(TextId::kTestMailBody)) + "\r\n");
    // The test mail carries iso-8859-1 although no action sets an encoding.
    EXPECT_EQ(ReadWholeFile(mail / "charset.txt"), "iso-8859-1");

    // With the wrong password the server rejects the login with 535, and the result carries the
    // error caption and the same "Failed to send" opening as an action's failure box.
    account_.password = "wrong";
    result = SendTestMail(account_, "tester@example.org", connection);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.captionId, TextId::kCaptionError);
    const std::string prefix = "Failed to send the mail to tester@example.org via \"Office\".";
    EXPECT_EQ(result.text.substr(0, prefix.size()), prefix) << result.text;
    EXPECT_NE(result.text.find("535"), std::string::npos) << result.text;  // the server's answer
}

}  // namespace
}  // namespace vm
