/*
 * Performs a plain-HTTP GET through the libcurl function table that Curl() returns, and yields the
 * body capped at request.maxBytes. HttpGet sets up the handle and the no-cache headers, then
 * points the Append write callback at a Body that holds the text and its cap. An unloaded library
 * or a handle that fails to start returns empty text. A transfer that fails partway returns
 * whatever arrived before it stopped.
 */
#include "platform/http_get.h"

#include <memory>

#include "platform/curl_api.h"

namespace vm {

namespace {

struct Body {
    std::string text;
    size_t maxBytes = 0;
};

// Appends what arrives and stops the transfer once the text is full.
size_t Append(char* data, size_t size, size_t count, void* user) {
    auto& body = *static_cast<Body*>(user);
    const size_t bytes = size * count;
    // This cannot underflow because Append stops before the text exceeds maxBytes. Example: with
    // maxBytes 10, text 6 and a chunk of 8, room is 4, so 4 bytes are kept and the transfer ends.
    const size_t room = body.maxBytes - body.text.size();
    if (bytes >= room) {
        body.text.append(data, room);
        return 0;  // full: libcurl ends the transfer with a write error
    }
    body.text.append(data, bytes);
    return bytes;
}

}  // namespace

std::string HttpGet(const HttpGetRequest& request) {
    Body body;
    body.maxBytes = request.maxBytes;
    const CurlApi& curl = Curl();
    if (!curl.loaded)
        return body.text;
    const std::unique_ptr<CURL, decltype(curl.easyCleanup)> handle(curl.easyInit(),
                                                                   curl.easyCleanup);
    if (!handle)
        return body.text;
    curl_slist* headers = curl.slistAppend(nullptr, "Cache-Control: no-cache");
    // If the second append fails, the first list is kept and only the first header is sent.
    if (headers != nullptr) {
        if (curl_slist* more = curl.slistAppend(headers, "Pragma: no-cache"))
            headers = more;
    }
    const std::string url = "http://" + request.host + request.path;
    CURL* h = handle.get();
    curl.easySetopt(h, CURLOPT_URL, url.c_str());
    curl.easySetopt(h, CURLOPT_PORT, static_cast<long>(request.port));
    curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl.easySetopt(h, CURLOPT_PROXY, "");  // a direct connection
    curl.easySetopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl.easySetopt(h, CURLOPT_HTTPHEADER, headers);
    // HTTP error statuses fail the transfer, so an error page is not returned as the body.
    curl.easySetopt(h, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which matters when other threads are running.
    curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(h, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    curl.easySetopt(h, CURLOPT_TIMEOUT, request.totalSeconds);
    curl.easySetopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl.easySetopt(h, CURLOPT_WRITEDATA, &body);
    curl.easyPerform(h);  // any failure leaves what was read so far
    // The header list is freed only after perform, because libcurl uses it during the transfer.
    curl.slistFreeAll(headers);
    return body.text;
}

}  // namespace vm
