/*
 * A fake ActionRun for action tests: every query returns a public field the test sets, and every
 * effect is appended to a public record for checking afterwards. Message boxes are only recorded.
 * Log copies are written from logText unless saveLogError is set. Archive commands go to the
 * archive function.
 */
#pragma once

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "actions/action_run.h"
#include "actions/smtp_client.h"
#include "base/text_id.h"
#include "job/mail_account_map.h"

namespace vm::test {

// A run as actions see it, with every answer set by the test and every
// message box recorded.
class FakeActionRun : public ActionRun {
public:
    struct Box {
        std::string text;
        TextId captionId;
        bool operator==(const Box&) const = default;
    };

    // The options go straight to the SMTP client that MailConnection hands out.
    explicit FakeActionRun(SmtpClientOptions options = {}) : connection(std::move(options)) {}

    PlaceholderValues Values() const override { return values; }
    bool IsCancelled() const override { return cancelled; }
    const CMailAccountMap& MailAccounts() const override { return accounts; }
    CSmtpClient& MailConnection() override { return connection; }
    // Every path is recorded even when saving fails; with saveLogError set, nothing is written and
    // that error is returned.
    int SaveLogCopy(const std::string& path) override {
        savedLogs.push_back(path);
        if (saveLogError != 0)
            return saveLogError;
        std::ofstream(path, std::ios::binary) << logText;
        return 0;
    }
    int RunArchiveCommand(const std::string& currentDirectory,
                          const std::vector<std::string>& arguments) override {
        archiveCommands.push_back({currentDirectory, arguments});
        // Without an archive function, every archive command returns 2.
        return archive ? archive(currentDirectory, arguments) : 2;
    }
    void ShowMessageBox(const std::string& text, TextId captionId) override {
        boxes.push_back({text, captionId});
    }

    PlaceholderValues values;
    // Atomic because a test thread may set it while ExecuteAction reads it on another.
    std::atomic<bool> cancelled{false};
    CMailAccountMap accounts;
    CSmtpClient connection;
    std::string logText = "the run's log";
    int saveLogError = 0;
    std::function<int(const std::string&, const std::vector<std::string>&)> archive;

    std::vector<std::string> savedLogs;
    std::vector<std::pair<std::string, std::vector<std::string>>> archiveCommands;
    std::vector<Box> boxes;
};

}  // namespace vm::test
