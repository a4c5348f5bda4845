/*
 * Runs a Python SMTP test server as a child process on loopback and gives tests its ports, CA file
 * and stored messages. Start makes a fresh temporary directory, passes its certs and mail
 * subdirectories plus one --listen argument per listener, and reads "name port" pairs from the
 * startup output. Stop, also called by the destructor, ends the process and deletes that
 * directory. Paths from CaFile, MailDir and Messages are therefore only meaningful between Start
 * and Stop. BlackholeListener and ClosedPort provide loopback ports that accept without ever
 * answering and that nobody listens on.
 */
#pragma once

// The test SMTP server (smtp_server.py beside this file) run as a child
// process on loopback, and helpers to read the messages it stored.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/script_server_process.h"

namespace vm::test {

// Reads in binary mode, so CR LF pairs in stored messages stay intact.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The login every listener accepts.
inline constexpr const char* kSmtpTestUser = "alice";
inline constexpr const char* kSmtpTestPassword = "s3cret!";
// Receivers in this domain are refused with 550.
inline constexpr const char* kSmtpRejectDomain = "reject.invalid";

class SmtpTestServer {
public:
    SmtpTestServer() = default;
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;
    ~SmtpTestServer() { Stop(); }

    // Listeners as NAME:SECURITY:MECHANISMS (see smtp_server.py). Returns an
    // error text, empty on success.
    std::string Start(const std::vector<std::string>& listeners) {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer. The
        // result is a new, uniquely named directory.
        std::string pattern = (std::filesystem::temp_directory_path() / "vm-smtp-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return "mkdtemp failed";
        dir_ = pattern;
        const std::string script = std::string(VM_TESTS_DIR) + "/actions/smtp_server.py";
        std::vector<std::string> args = {"--certs", (dir_ / "certs").string(), "--mail-dir",
                                         MailDir().string()};
        for (const std::string& listener : listeners) {
            args.push_back("--listen");
            args.push_back(listener);
        }
        std::string output;
        const std::string error =
            process_.Start(script, args, (dir_ / "server.log").string(), output);
        // The error text is followed by the captured output and the server log, to show why
        // startup failed.
        if (!error.empty())
            return error + "\n" + output + ReadWholeFile(dir_ / "server.log");
        std::istringstream lines(output);
        std::string name;
        int port = 0;
        // Pairs are read until parsing fails. A listener missing from the output gets Port 0.
        while (lines >> name >> port)
            ports_[name] = port;
        return {};
    }

    void Stop() {
        process_.Stop();
        // Clearing dir_ makes a second Stop, such as the destructor after an explicit call, skip
        // the removal.
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
            dir_.clear();
        }
    }

    int Port(const std::string& listener) const {
        const auto it = ports_.find(listener);
        return it == ports_.end() ? 0 : it->second;
    }
    std::string CaFile() const { return (dir_ / "certs" / "ca.pem").string(); }
    std::filesystem::path MailDir() const { return dir_ / "mail"; }
    std::filesystem::path Directory() const { return dir_; }

    // The stored messages, oldest first.
    std::vector<std::filesystem::path> Messages() const {
        std::vector<std::filesystem::path> messages;
        std::error_code ignored;
        // The error_code overload yields no entries instead of throwing when the mail directory
        // does not exist.
        for (const auto& entry : std::filesystem::directory_iterator(MailDir(), ignored))
            messages.push_back(entry.path());
        std::sort(messages.begin(), messages.end());
        return messages;
    }

private:
    std::filesystem::path dir_;
    ScriptServerProcess process_;
    std::map<std::string, int> ports_;
};

// A loopback socket that listens but never answers: connections complete in
// the kernel and then hear nothing.
class BlackholeListener {
public:
    BlackholeListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address asks for port 0, so the kernel picks a free port, and getsockname
        // reads back which one it chose.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Port stays 0 if any step fails. With no accept, connections up to the backlog of 8
        // complete and then wait.
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(fd_, 8) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~BlackholeListener() {
        if (fd_ >= 0)
            close(fd_);
    }
    BlackholeListener(const BlackholeListener&) = delete;
    BlackholeListener& operator=(const BlackholeListener&) = delete;

    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nobody listens on.
inline int ClosedPort() {
    // The probe listener closes at the end of the inner block, so the returned port was free a
    // moment ago and now has no listener, though another process could still take it.
    int port = 0;
    {
        BlackholeListener probe;
        port = probe.Port();
    }
    return port;
}

}  // namespace vm::test
