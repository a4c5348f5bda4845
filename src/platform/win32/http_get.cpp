#include "platform/http_get.h"

#include <windows.h>
// These need windows.h before them.
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// WinINet reads in blocks of this size.
constexpr DWORD kBlockSize = 1024;

// One exchange, shared by the caller and the thread that does it: the
// caller leaves at the deadline with what has come so far, the thread ends
// by itself once WinINet gives up (the time limits of every call).
struct Transfer {
    explicit Transfer(HttpGetRequest r) : request(std::move(r)) {}

    const HttpGetRequest request;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::string body;

    void Append(const char* data, size_t size) {
        const std::lock_guard lock(mutex);
        body.append(data, std::min(size, request.maxBytes - body.size()));
    }
    size_t Size() {
        const std::lock_guard lock(mutex);
        return body.size();
    }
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

void Exchange(HINTERNET session, Transfer& transfer) {
    const HttpGetRequest& request = transfer.request;
    const InternetHandle connection(::InternetConnectW(
        session, WideText(request.host).c_str(), static_cast<INTERNET_PORT>(request.port), nullptr,
        nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (connection.Get() == nullptr)
        return;
    // Nothing from a cache and nothing into one, and no dialogs.
    constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                             INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI |
                             INTERNET_FLAG_NO_COOKIES;
    const InternetHandle httpRequest(::HttpOpenRequestW(connection.Get(), L"GET",
                                                        WideText(request.path).c_str(), nullptr,
                                                        nullptr, nullptr, kFlags, 0));
    if (httpRequest.Get() == nullptr)
        return;
    // Set on the request as well: not every WinINet hands the session's on.
    SetTimeout(httpRequest.Get(), INTERNET_OPTION_SEND_TIMEOUT, request.totalSeconds);
    SetTimeout(httpRequest.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, request.totalSeconds);
    if (!::HttpSendRequestW(httpRequest.Get(), L"Cache-Control: no-cache\r\n",
                            static_cast<DWORD>(-1), nullptr, 0) ||
        !IsSuccessStatus(httpRequest.Get()))
        return;
    char block[kBlockSize];
    while (transfer.Size() < request.maxBytes) {
        DWORD got = 0;
        if (!::InternetReadFile(httpRequest.Get(), block, kBlockSize, &got) || got == 0)
            return;
        transfer.Append(block, got);
    }
}

void Run(const std::shared_ptr<Transfer>& transfer) {
    const HttpGetRequest& request = transfer->request;
    // A direct connection, named after the program.
    HINTERNET session = ::InternetOpenW(WideText(request.userAgent).c_str(),
                                        INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (session != nullptr) {
        SetTimeout(session, INTERNET_OPTION_CONNECT_TIMEOUT, request.connectSeconds);
        SetTimeout(session, INTERNET_OPTION_SEND_TIMEOUT, request.totalSeconds);
        SetTimeout(session, INTERNET_OPTION_RECEIVE_TIMEOUT, request.totalSeconds);
        Exchange(session, *transfer);
        ::InternetCloseHandle(session);
    }
    {
        const std::lock_guard lock(transfer->mutex);
        transfer->done = true;
    }
    transfer->finished.notify_all();
}

}  // namespace

std::string HttpGet(const HttpGetRequest& request) {
    auto transfer = std::make_shared<Transfer>(request);
    try {
        std::thread(Run, transfer).detach();
    } catch (const std::system_error&) {
        Run(transfer);  // without a thread of its own, on the caller's time
    }
    std::unique_lock lock(transfer->mutex);
    transfer->finished.wait_for(lock, std::chrono::seconds(std::max(request.totalSeconds, 1L)),
                                [&] { return transfer->done; });
    return transfer->body;
}

}  // namespace vm
