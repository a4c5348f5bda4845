#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vm {

// Limits of the request for the update information.
struct UpdateInfoLimits {
    long connectSeconds = 10;
    long totalSeconds = 20;
};

// A plain GET of "/version.ini" from the home-page server `hostSetting`
// ("host" or "host:port", port 80 when none) over HTTP, past every cache,
// with the user agent "Vaultmoor", without proxy. Returns the text read, at
// most 10239 characters; any failure (no HTTP library, a bad host setting, no
// connection, an HTTP error status, a time-out) ends the reading and returns
// what was read up to then, so often an empty text.
std::string DownloadUpdateInfo(std::string_view hostSetting, const UpdateInfoLimits& limits = {});

// How the update check dialog fetches the information; DownloadUpdateInfo
// unless a caller gives another.
using UpdateInfoSource = std::function<std::string(const std::string& hostSetting)>;

}  // namespace vm
