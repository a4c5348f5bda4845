/*
 * Fetches the update information text over plain HTTP through the loaded libcurl functions. It
 * returns whatever arrived, capped at the response limit. The result is empty for a bad host
 * setting, for an unloaded libcurl, or when no handle can be made.
 */
#include "app/update_info_download.h"

#include <memory>

#include "actions/curl_api.h"
#include "app/update_check.h"

namespace vm {

namespace {

// Appends what arrives and stops the transfer once the text is full.
size_t Append(char* data, size_t size, size_t count, void* user) {
    auto& text = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // The text never exceeds the limit, so room cannot underflow. With a limit of 100, 90 bytes
    // held and 20 arriving, 10 bytes are kept and the transfer stops; data that exactly fills the
    // room also stops it.
    const size_t room = update_check::kMaxResponseLength - text.size();
    if (bytes >= room) {
        text.append(data, room);
        return 0;  // full: libcurl ends the transfer with a write error
    }
    text.append(data, bytes);
    return bytes;
}

}  // namespace

std::string DownloadUpdateInfo(std::string_view hostSetting, const UpdateInfoLimits& limits) {
    std::string text;
    const std::optional<HostAndPort> server = SplitHostSetting(hostSetting);
    if (!server)
        return text;
    const CurlApi& curl = Curl();
    if (!curl.loaded)
        return text;
    const std::unique_ptr<CURL, decltype(curl.easyCleanup)> handle(curl.easyInit(),
                                                                   curl.easyCleanup);
    if (!handle)
        return text;
    // The no-cache headers ask caches on the way for a fresh copy. If the second append fails, the
    // list keeps only the first header.
    curl_slist* headers = curl.slistAppend(nullptr, "Cache-Control: no-cache");
    if (headers != nullptr) {
        if (curl_slist* more = curl.slistAppend(headers, "Pragma: no-cache"))
            headers = more;
    }
    const std::string url = "http://" + server->host + "/version.ini";
    CURL* h = handle.get();
    curl.easySetopt(h, CURLOPT_URL, url.c_str());
    curl.easySetopt(h, CURLOPT_PORT, static_cast<long>(server->port));
    curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl.easySetopt(h, CURLOPT_PROXY, "");  // a direct connection
    curl.easySetopt(h, CURLOPT_USERAGENT, "Vaultmoor");
    curl.easySetopt(h, CURLOPT_HTTPHEADER, headers);
    // An HTTP error status ends the transfer before an error page can land in the text.
    curl.easySetopt(h, CURLOPT_FAILONERROR, 1L);
    curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl.easySetopt(h, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl.easySetopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl.easySetopt(h, CURLOPT_WRITEDATA, &text);
    curl.easyPerform(h);  // any failure leaves what was read so far
    curl.slistFreeAll(headers);
    return text;
}

}  // namespace vm
