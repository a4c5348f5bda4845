/*
 * Tests HttpGet against OneShotServer, a loopback TCP server. It accepts one connection on its own
 * thread, reads the request head up to the blank line, and either sends a canned response or stays
 * silent. Its destructor sets stop_, which ends every Readable wait within about 100 ms so the
 * join cannot hang. The tests check the request line and headers, the cut at maxBytes, and that an
 * error status, a missing server or a silent server each give an empty string.
 */
#include "platform/http_get.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace vm {
namespace {

// An HTTP server on the loopback address that answers one request with a
// fixed response (or not at all) and keeps what it was asked.
class OneShotServer {
public:
    // `respond`: false keeps the connection open without an answer until
    // the client gives up.
    OneShotServer(std::string response, bool respond = true)
        : response_(std::move(response)), respond_(respond) {
        WSADATA data{};
        // Winsock must be started before any socket call. `started_` makes sure WSACleanup runs
        // only after a successful start.
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        // The port is left at 0, so the system picks a free one, and getsockname reads it back
        // afterwards.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (listener_ == INVALID_SOCKET ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::closesocket(listener_);
        if (started_)
            ::WSACleanup();
    }
    OneShotServer(const OneShotServer&) = delete;
    OneShotServer& operator=(const OneShotServer&) = delete;

    int Port() const { return port_; }
    // The request head as it came; complete once the client is done.
    std::string Request() const { return request_; }

private:
    // Whether `socket` has something to read; false once the server stops.
    bool Readable(SOCKET socket) const {
        // Waits in 100 ms steps so that stop_ is seen soon after it is set. A select error counts
        // as readable, and the recv or accept that follows then fails.
        while (!stop_) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(socket, &set);
            timeval wait{0, 100000};
            if (::select(0, &set, nullptr, nullptr, &wait) != 0)
                return true;
        }
        return false;
    }

    void Serve() {
        if (!Readable(listener_))
            return;
        const SOCKET client = ::accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        char buffer[4096];
        // Reads only until the blank line that ends the head. A request body would not be read
        // here.
        while (request_.find("\r\n\r\n") == std::string::npos && Readable(client)) {
            const int got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request_.append(buffer, static_cast<size_t>(got));
        }
        if (respond_) {
            ::send(client, response_.data(), static_cast<int>(response_.size()), 0);
            ::shutdown(client, SD_SEND);
        }
        // Until the client closes its end or the server stops.
        while (Readable(client) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::closesocket(client);
    }

    std::string response_;
    bool respond_;
    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    std::atomic<bool> stop_{false};
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

// Content-Length comes from the body's size, and "Connection: close" tells the client that no
// further response follows.
std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

HttpGetRequest VersionRequest(int port) {
    HttpGetRequest request;
    request.host = "127.0.0.1";
    request.port = port;
    request.path = "/version.ini";
    request.userAgent = "Vaultmoor";
    request.connectSeconds = 5;
    request.totalSeconds = 5;
    // The cap on the body that HttpGet reads, used by ReadingStopsAtTheLimit.
    request.maxBytes = 10239;
    return request;
}

TEST(HttpGetTest, PlainUncachedGetOfTheFile) {
    const std::string body = "[Vaultmoor64]\r\nVersion=2.10.0.0\r\nDownload=setup.exe\r\n";
    OneShotServer server(Response("200 OK", body));
    ASSERT_NE(server.Port(), 0);
    EXPECT_EQ(HttpGet(VersionRequest(server.Port())), body);
    const std::string request = server.Request();
    EXPECT_TRUE(request.starts_with("GET /version.ini HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("User-Agent: Vaultmoor\r\n"), std::string::npos) << request;
    // Only a "no-cache" value must appear somewhere in the head. The header that carries it is not
    // checked.
    EXPECT_NE(request.find("no-cache"), std::string::npos) << request;
}

TEST(HttpGetTest, ReadingStopsAtTheLimit) {
    const std::string body(30000, 'x');
    OneShotServer server(Response("200 OK", body));
    // A 30000-byte body comes back as its first 10239 bytes.
    EXPECT_EQ(HttpGet(VersionRequest(server.Port())), std::string(10239, 'x'));
}

TEST(HttpGetTest, AnErrorPageIsNoAnswer) {
    // A 404 with a body still gives an empty string: only a success status counts as an answer.
    OneShotServer server(Response("404 Not Found", "<html>missing</html>"));
    EXPECT_EQ(HttpGet(VersionRequest(server.Port())), "");
}

TEST(HttpGetTest, NoServerGivesNothing) {
    int port = 0;
    {
        // A port that was free a moment ago and has nobody listening now.
        OneShotServer gone(Response("200 OK", "x"));
        port = gone.Port();
        // Served once, so the server finishes normally. After the block its listener is closed,
        // and the next connect finds nobody.
        HttpGet(VersionRequest(port));
    }
    EXPECT_EQ(HttpGet(VersionRequest(port)), "");
}

TEST(HttpGetTest, ASilentServerIsLeftAtTheTimeLimit) {
    // The server reads the request and then holds the connection open without answering.
    OneShotServer server("", false);
    HttpGetRequest request = VersionRequest(server.Port());
    // Connecting succeeds at once, so the 2-second total limit decides. The elapsed time must fall
    // between 1.5 s and 5 s.
    request.totalSeconds = 2;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGet(request), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_GE(took, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace vm
