/*
 * Runs whole backup jobs through RunController and checks the actions around the backup. These
 * cover pre and post commands with placeholder expansion, post conditions chosen by the result
 * code, cancelling during a pre command, a failing mail send and a mail carrying the zipped log.
 * The fixture builds one job and adds actions to it. Run then starts the controller over
 * ForcedResultPhases and lets an optional callback act while the worker runs. It waits for the
 * end, keeps the log file path and returns the worker's result. A new listener is made for every
 * run, so Boxes() reports only the last run.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "../actions/smtp_test_server.h"
#include "../engine/recording_run_listener.h"
#include "../engine/scan_test_tree.h"
#include "actions/mail_sender.h"
#include "app/backup_run_phases.h"
#include "base/string_table.h"
#include "engine/run_controller.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "platform/process.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::RecordingRunListener;

// The run's phases with the target resolution's result forced, so that a
// test can end a run with any result code.
class ForcedResultPhases : public CBackupRunPhases {
public:
    // A forcedResult of 0 means no forcing.
    ForcedResultPhases(const CSettings& settings, int forcedResult)
        : CBackupRunPhases(settings), forcedResult_(forcedResult) {}
    int ResolveTarget(RunState& run) override {
        // A nonzero code from target resolution ends the run with that code. With 0 the real
        // resolution runs, so the job's target path decides the outcome.
        return forcedResult_ != 0 ? forcedResult_ : CBackupRunPhases::ResolveTarget(run);
    }

private:
    int forcedResult_;
};

// A backup job over a fresh tree: "src/a.txt" goes to "dst/a.txt", logs go
// to "logs/", the job file is "Nightly.vmj".
class BackupRunActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.Ok());
        tree_.File("src/a.txt", "content");
        job_.jobPath = tree_.Root() + "Nightly.vmj";
        job_.directories.AddInclude(tree_.Dir("src"));
        job_.targetFixedPath = tree_.Root() + "dst/";
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = tree_.Dir("logs");
    }

    std::string Root() const { return tree_.Root(); }
    std::string Read(const std::string& relative) const { return TempDir::Read(Root() + relative); }
    bool Exists(const std::string& relative) const { return fs::exists(Root() + relative); }

    // Adds an action to the job; returns its GUID.
    std::string AddAction(CAction action) {
        job_.actions.AddOrReplace(action);
        return action.guid;
    }
    void AddPre(const CAction& action) { job_.preBackupActions.Add(AddAction(action)); }
    // The post entry and its condition are appended together, so index i of the conditions keeps
    // belonging to index i of the post list.
    void AddPost(const CAction& action, CActionCondition condition = {}) {
        job_.postBackupActions.Add(AddAction(action));
        job_.postBackupConditions.push_back(condition);
    }
    CAction Command(const std::string& name, const std::string& command,
                    const std::string& parameter) const {
        CAction action;
        action.name = name;
        action.type = kActionCommand;
        action.command = command;
        action.parameter = parameter;
        return action;
    }
    std::string Script(const std::string& relative, const std::string& body) const {
        const std::string path = tree_.File(relative, "#!/bin/sh\n" + body + "\n");
        // owner_all includes the execute bit, which the command needs to run the script directly.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // Runs the job to its end; `during` acts on the running controller.
    int Run(RunOptions options = RunOptions::kNone, int forcedResult = 0,
            const std::function<void(RunController&)>& during = {}) {
        listener_ = std::make_unique<RecordingRunListener>();
        // The phases live only inside Run, so the log file path is read before they go out of
        // scope.
        ForcedResultPhases phases(settings_, forcedResult);
        RunController controller(*listener_, phases);
        EXPECT_TRUE(controller.Start(job_, RunOperation::kBackup, options));
        if (during)
            during(controller);
        // The bound is 60 seconds. A timeout fails the test, but the result is still returned.
        EXPECT_TRUE(controller.WaitForWorker(std::chrono::seconds(60)));
        logFilePath_ = phases.LogFilePath();
        return controller.WorkerResult();
    }

    // Waits (bounded) for a file that a started command writes.
    bool WaitForFile(const std::string& relative) const {
        // 400 tries of 25 ms bound the wait at 10 seconds.
        for (int i = 0; i < 400 && !Exists(relative); ++i)
            std::this_thread::sleep_for(milliseconds(25));
        return Exists(relative);
    }

    test::ScanTestTree tree_;
    CBackupJob job_;
    CSettings settings_;
    std::unique_ptr<RecordingRunListener> listener_;  // of the last run
    std::string logFilePath_;
};

TEST_F(BackupRunActionsTest, PreAndPostCommandsRunAroundTheBackupWithExpandedTexts) {
    // Notes its arguments, its working directory and whether the backup
    // has copied the file yet.
    const std::string note =
        Script("note.sh", "out=$1; shift; { printf '%s|' \"$@\"; pwd; [ -e " + Root() +
                              "dst/a.txt ] && echo copied || echo not-copied; } > \"$out\"");
    // The working directory "$JOB_NAME$-work" expands to "Nightly-work", taking the name from
    // "Nightly.vmj". The directory must already exist.
    fs::create_directory(Root() + "Nightly-work");
    // The quoted '$JOB_NAME$ run' stays one argument after expansion. '$HOME' shows that shell
    // variables are not expanded, and *.txt shows there is no globbing.
    const std::string parameter =
        "'$JOB_NAME$ run' $BACKUP_RESULT$ \"$LOGFILE_PATH$\" '$HOME' *.txt";
    // The first word names the output file, which note.sh shifts off before printing the rest.
    CAction pre = Command("pre", note, Root() + "pre.txt " + parameter);
    pre.workingDirectory = Root() + "$JOB_NAME$-work";
    AddPre(pre);
    AddPost(Command("post", note, Root() + "post.txt " + parameter));
    // An action that no longer exists is skipped.
    job_.preBackupActions.Add("{DEADBEEF-0000-0000-0000-000000000000}");

    EXPECT_EQ(Run(), kResultNoError);

    ASSERT_FALSE(logFilePath_.empty());
    EXPECT_TRUE(fs::exists(logFilePath_));
    const std::string work = fs::canonical(Root() + "Nightly-work").string();
    // The pre command sees result 0 and an empty log path, runs in Nightly-work and finds the file
    // not yet copied.
    EXPECT_EQ(Read("pre.txt"), "Nightly run|0||$HOME|*.txt|" + work + "\nnot-copied\n");
    // The post command sees the log path, runs in the test's current directory because it sets no
    // working directory, and finds the copy.
    EXPECT_EQ(Read("post.txt"), "Nightly run|0|" + logFilePath_ + "|$HOME|*.txt|" +
                                    fs::canonical(fs::current_path()).string() + "\ncopied\n");
}

TEST_F(BackupRunActionsTest, ConditionsSelectThePostBackupActions) {
    // One marker per condition type; the exit-code list matches 0, 2-5 and 100.
    const CActionCondition conditions[] = {
        {kConditionAlways, ""},
        {kConditionSuccess, ""},
        {kConditionFailure, ""},
        {kConditionExitCodes, "0,2-5;100"},
    };
    for (const CActionCondition& condition : conditions) {
        // $BACKUP_RESULT$ in the marker name makes each run leave files named by condition type
        // and result. For example, "cond3-0" means the exit-code action ran after a result of 0.
        const std::string marker =
            Root() + "cond" + std::to_string(condition.type) + "-$BACKUP_RESULT$";
        AddPost(Command("cond" + std::to_string(condition.type), "touch", marker), condition);
    }

    struct Case {
        int result;
        bool targetMissing;  // else forced
        std::set<int> types;
    };
    // A result of 0 matches always, success and the exit-code list. kResultErrors matches only
    // always and failure, so the list must not hold its code. The list does match the
    // target-missing and aborted codes.
    const Case cases[] = {
        {kResultNoError, false, {0, 1, 3}},
        {kResultErrors, false, {0, 2}},
        {kResultTargetNotSpecified, true, {0, 2, 3}},
        {kResultAborted, false, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The job is saved and restored, so clearing the target affects only this case.
        CBackupJob saved = job_;
        if (c.targetMissing)
            job_.targetFixedPath.clear();
        // The target-missing case reaches its code through real resolution, and success needs no
        // forcing. Only the other results are forced.
        const int forced = c.targetMissing || c.result == kResultNoError ? 0 : c.result;
        EXPECT_EQ(Run(RunOptions::kNone, forced), c.result);
        job_ = saved;
        for (int type = 0; type < 4; ++type) {
            const std::string marker =
                "cond" + std::to_string(type) + "-" + std::to_string(c.result);
            // Every one of the four markers must exist exactly when its type is in the expected
            // set.
            EXPECT_EQ(Exists(marker), c.types.count(type) == 1) << marker;
        }
    }
}

TEST_F(BackupRunActionsTest, CancelledRunEndsTheCommandsWaitAndRunsNoPostBackupAction) {
    CAction pre =
        Command("pre",
                Script("block.sh",
                       "echo $$ > pid; while [ ! -e release ]; do sleep 0.05; done; touch done"),
                "");
    pre.workingDirectory = Root();
    // Without a wait limit, only the stop request can end the wait for this command.
    pre.useWaitLimit = false;
    AddPre(pre);
    AddPost(Command("post", "touch", Root() + "post-ran"));

    int pid = 0;
    const int result = Run(RunOptions::kNone, 0, [&](RunController& controller) {
        // Waiting for the pid file makes sure the command is running before the stop is requested.
        ASSERT_TRUE(WaitForFile("pid"));
        pid = std::atoi(Read("pid").c_str());
        controller.RequestStop();
    });

    EXPECT_EQ(result, kResultAborted);
    EXPECT_FALSE(Exists("post-ran"));
    // The backup never started, so nothing was copied.
    EXPECT_FALSE(Exists("dst/a.txt"));
    // Signal 0 sends nothing and only tests that the process still exists.
    EXPECT_EQ(::kill(pid, 0), 0);  // the command itself was left running
    // Creating "release" lets the script finish. The "done" file shows it ran to its end after the
    // run had ended.
    tree_.File("release", "");
    EXPECT_TRUE(WaitForFile("done"));
}

TEST_F(BackupRunActionsTest, UnreachableMailServerFailsFastAndTheRunKeepsItsResult) {
    CMailAccount account;
    account.guid = "{11111111-2222-3333-4444-555555555555}";
    account.name = "Office";
    account.senderAddress = "backup@example.org";
    account.serverAddress = "127.0.0.1";
    // The server port comes from test::ClosedPort, so sending the mail fails.
    account.serverPort = test::ClosedPort();
    job_.mailAccounts.AddOrReplace(account);
    CAction mail;
    mail.name = "report";
    mail.type = kActionMail;
    mail.mailAccount = account.guid;
    // The box text quotes this receiver string unchanged.
    mail.mailReceiver = "admin@example.org; Ops <ops@example.org>";
    mail.mailSubject = "Backup $JOB_NAME$";
    mail.mailAttachLogFile = true;
    AddPost(mail);
    AddPost(Command("after", "touch", Root() + "after-mail"));

    struct Case {
        RunOptions options;
        bool boxShown;
    };
    // Only the plain interactive run shows an error box. Quiet and power-off runs show none.
    const Case cases[] = {
        {RunOptions::kNone, true},
        {RunOptions::kQuiet, false},
        {RunOptions::kPowerOff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Bits(c.options));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(c.options), kResultNoError);
        // The 30-second bound checks that the failed send does not hold up the run.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_TRUE(Exists("after-mail"));  // the actions went on
        const auto boxes = listener_->Boxes();
        if (!c.boxShown) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].captionId, TextId::kCaptionError);
        // The box starts with the receivers and the quoted account name, then a description, and
        // contains a response line further on.
        const std::string prefix =
            "Failed to send the mail to " + mail.mailReceiver + " via \"Office\".\nDescription: ";
        EXPECT_EQ(boxes[0].text.substr(0, prefix.size()), prefix) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("\nResponse: "), std::string::npos) << boxes[0].text;
    }
}

TEST_F(BackupRunActionsTest, MailCarriesTheZippedLog) {
    test::SmtpTestServer server;
    // An empty string from Start means the server is listening.
    ASSERT_EQ(server.Start({"plain:plain:*"}), "");
    CMailAccount account;
    account.guid = "{22222222-2222-3333-4444-555555555555}";
    account.name = "Office";
    account.senderAddress = "backup@example.org";
    account.serverAddress = "127.0.0.1";
    account.serverPort = server.Port("plain");
    job_.mailAccounts.AddOrReplace(account);
    CAction mail;
    mail.name = "report";
    mail.type = kActionMail;
    mail.mailAccount = account.guid;
    mail.mailEncoding = "utf-8";
    mail.mailReceiver = "admin@example.org";
    mail.mailSubject = "$JOB_NAME$ ended with $BACKUP_RESULT$";
    mail.mailAttachLogFile = true;
    mail.mailZipAttachment = true;
    AddPost(mail);

    EXPECT_EQ(Run(), kResultNoError);
    EXPECT_TRUE(listener_->Boxes().empty());

    ASSERT_EQ(server.Messages().size(), 1u);
    const fs::path received = server.Messages()[0];
    // The server keeps each message as a directory. The subject shows $JOB_NAME$ expanded to
    // Nightly and $BACKUP_RESULT$ to 0.
    EXPECT_EQ(test::ReadWholeFile(received / "subject.txt"), "Nightly ended with 0");
    const fs::path logName = fs::path(logFilePath_).filename();
    // The attachment takes the log file's name with the extension changed to zip.
    const fs::path zip = received / "attachments" / fs::path(logName).replace_extension("zip");
    ASSERT_TRUE(fs::exists(zip)) << logName;

    CProcess unzip;
    // An external unpacker extracts the zip into "unpacked". Its unpacked log must equal the run's
    // log byte for byte.
    ASSERT_EQ(unzip.Start("7zz", {"x", "-o" + (received / "unpacked").string(), zip.string()}, {},
                          CProcess::Streams::kSilent),
              0);
    EXPECT_TRUE(unzip.Wait(CProcess::kNoLimit));
    EXPECT_EQ(unzip.ExitCode(), 0);
    EXPECT_EQ(test::ReadWholeFile(received / "unpacked" / logName),
              test::ReadWholeFile(logFilePath_));
}

}  // namespace
}  // namespace vm
