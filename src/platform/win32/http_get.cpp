#include "platform/http_get.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// WinINet reads in blocks of this size.
constexpr DWORD kBlockSize = 1024;

// Ends the exchange at its deadline: closing the session handle makes the
// WinINet call that waits (connecting, sending, reading) fail at once.
class Deadline {
public:
    Deadline(HINTERNET session, std::chrono::seconds limit)
        : session_(session), watcher_([this, limit] { Watch(limit); }) {}
    ~Deadline() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watcher_.join();
        if (!expired_)
            ::InternetCloseHandle(session_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, limit, [this] { return done_; }))
            return;
        expired_ = true;
        ::InternetCloseHandle(session_);
    }

    HINTERNET session_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool expired_ = false;
    std::thread watcher_;
};

// Closes a connection or request handle with the object.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr)
            ::InternetCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return handle_; }

private:
    HINTERNET handle_;
};

void SetTimeout(HINTERNET session, DWORD option, long seconds) {
    DWORD milliseconds = static_cast<DWORD>(seconds > 0 ? seconds * 1000 : 0);
    ::InternetSetOptionW(session, option, &milliseconds, sizeof milliseconds);
}

// The request's status is below 400: an error page is no answer.
bool IsSuccessStatus(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    return ::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                            &size, nullptr) &&
           status < 400;
}

void Exchange(HINTERNET session, const HttpGetRequest& request, std::string& body) {
    const InternetHandle connection(
        ::InternetConnectW(session, WideText(request.host).c_str(),
                           static_cast<INTERNET_PORT>(request.port), nullptr, nullptr,
                           INTERNET_SERVICE_HTTP, 0, 0));
    if (connection.Get() == nullptr)
        return;
    // Nothing from a cache and nothing into one, and no dialogs.
    constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                             INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI |
                             INTERNET_FLAG_NO_COOKIES;
    const InternetHandle httpRequest(::HttpOpenRequestW(connection.Get(), L"GET",
                                                        WideText(request.path).c_str(), nullptr,
                                                        nullptr, nullptr, kFlags, 0));
    if (httpRequest.Get() == nullptr ||
        !::HttpSendRequestW(httpRequest.Get(), L"Cache-Control: no-cache\r\n",
                            static_cast<DWORD>(-1), nullptr, 0) ||
        !IsSuccessStatus(httpRequest.Get()))
        return;
    char block[kBlockSize];
    while (body.size() < request.maxBytes) {
        DWORD got = 0;
        if (!::InternetReadFile(httpRequest.Get(), block, kBlockSize, &got) || got == 0)
            return;
        body.append(block, std::min<size_t>(got, request.maxBytes - body.size()));
    }
}

}  // namespace

std::string HttpGet(const HttpGetRequest& request) {
    std::string body;
    // A direct connection, named after the program.
    HINTERNET session = ::InternetOpenW(WideText(request.userAgent).c_str(),
                                        INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (session == nullptr)
        return body;
    SetTimeout(session, INTERNET_OPTION_CONNECT_TIMEOUT, request.connectSeconds);
    SetTimeout(session, INTERNET_OPTION_SEND_TIMEOUT, request.totalSeconds);
    SetTimeout(session, INTERNET_OPTION_RECEIVE_TIMEOUT, request.totalSeconds);
    {
        const Deadline deadline(session, std::chrono::seconds(std::max(request.totalSeconds, 1L)));
        Exchange(session, request, body);
    }
    return body;
}

}  // namespace vm
