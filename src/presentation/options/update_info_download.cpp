/*
 * Builds one HTTP GET request for "/version.ini" from the host setting and the time limits, passes
 * it to HttpGet and returns its text; a host setting that cannot be split gives an empty text
 * without any request.
 */
#include "presentation/options/update_info_download.h"

#include "platform/http_get.h"
#include "presentation/options/update_check.h"

namespace vm {

std::string DownloadUpdateInfo(std::string_view hostSetting, const UpdateInfoLimits& limits) {
    const std::optional<HostAndPort> server = SplitHostSetting(hostSetting);
    if (!server)
        return {};
    HttpGetRequest request;
    request.host = server->host;
    request.port = server->port;
    request.path = "/version.ini";
    request.userAgent = "Vaultmoor";
    request.connectSeconds = limits.connectSeconds;
    request.totalSeconds = limits.totalSeconds;
    request.maxBytes = update_check::kMaxResponseLength;
    return HttpGet(request);
}

}  // namespace vm
