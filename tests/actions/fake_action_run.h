#pragma once

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "actions/action_run.h"
#include "actions/smtp_client.h"
#include "job/mail_account_map.h"

namespace vm::test {

// A fresh temporary directory, removed with everything in it.
class TempTree {
public:
    TempTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vm_action_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            root_ = pattern + "/";
    }
    ~TempTree() {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string PathOf(const std::string& relative) const { return root_ + relative; }
    std::string WriteFile(const std::string& relative, const std::string& content) const {
        std::ofstream(PathOf(relative), std::ios::binary) << content;
        return PathOf(relative);
    }
    std::string WriteScript(const std::string& relative, const std::string& body) const {
        const std::string path = WriteFile(relative, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(PathOf(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string root_;
};

// A run as actions see it, with every answer set by the test and every
// message box recorded.
class FakeActionRun : public ActionRun {
public:
    struct Box {
        std::string text;
        int captionId;
        bool operator==(const Box&) const = default;
    };

    explicit FakeActionRun(SmtpClientOptions options = {}) : connection(std::move(options)) {}

    PlaceholderValues Values() const override { return values; }
    bool IsCancelled() const override { return cancelled; }
    const CMailAccountMap& MailAccounts() const override { return accounts; }
    CSmtpClient& MailConnection() override { return connection; }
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
        return archive ? archive(currentDirectory, arguments) : 2;
    }
    void ShowMessageBox(const std::string& text, int captionId) override {
        boxes.push_back({text, captionId});
    }

    PlaceholderValues values;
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
