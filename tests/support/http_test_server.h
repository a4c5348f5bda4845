#pragma once

// A plain HTTP server (http_server.py beside this file) run as a child
// process on loopback at a free port, serving the files of a temporary
// directory.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/script_server_process.h"
#include "support/temp_dir.h"

namespace vm::test {

class HttpTestServer {
public:
    HttpTestServer() = default;
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer() { Stop(); }

    // Returns an error text, empty once the server listens.
    std::string Start() {
        std::string output;
        const std::string error =
            process_.Start(std::string(VM_TESTS_DIR) + "/support/http_server.py",
                           {Root(), dir_.PathOf("requests.log")}, "", output);
        if (error.empty())
            std::istringstream(output) >> port_;
        return error;
    }

    void Stop() { process_.Stop(); }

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
    ScriptServerProcess process_;
    int port_ = 0;
};

}  // namespace vm::test
