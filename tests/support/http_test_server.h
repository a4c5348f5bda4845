#pragma once

// A plain HTTP server (http_server.py beside this file) run as a child
// process on loopback at a free port, serving the files of a temporary
// directory.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace vm::test {

class HttpTestServer {
public:
    HttpTestServer() = default;
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer() { Stop(); }

    // Returns an error text, empty once the server listens.
    std::string Start() {
        const std::string script = std::string(VM_TESTS_DIR) + "/support/http_server.py";
        std::vector<std::string> args = {"/usr/bin/python3", script, Root(),
                                         dir_.PathOf("requests.log")};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        int in[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return "pipe failed";
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return "pipe failed";
        }
        // The server runs until its standard input ends: when Stop closes
        // it, or when this process ends in any way.
        stdinWriter_ = in[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return "cannot start /usr/bin/python3";
        }
        std::string output;
        std::string error;
        while (output.find("ready\n") == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 20'000) <= 0) {
                error = "the HTTP test server did not start in time";
                break;
            }
            char buffer[256];
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0) {
                error = "the HTTP test server ended early";
                break;
            }
            output.append(buffer, static_cast<size_t>(got));
        }
        close(out[0]);
        if (error.empty())
            std::istringstream(output) >> port_;
        return error;
    }

    void Stop() {
        if (stdinWriter_ >= 0) {
            close(stdinWriter_);
            stdinWriter_ = -1;
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    int Port() const { return port_; }
    // "127.0.0.1:<port>", as the update host setting takes it.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The directory served, ending in '/'.
    std::string Root() const { return dir_.MakeDir("root"); }
    // Puts a file into the served directory.
    void Serve(const std::string& name, const std::string& content) const {
        dir_.Write("root/" + name, content);
    }
    // The request lines and headers received so far.
    std::string Requests() const {
        std::ifstream in(dir_.PathOf("requests.log"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    TempDir dir_{"vm_http_"};
    pid_t pid_ = -1;
    int stdinWriter_ = -1;
    int port_ = 0;
};

}  // namespace vm::test
