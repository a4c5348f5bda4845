#pragma once

#include <cstddef>
#include <string>

namespace vm {

// One plain GET over HTTP.
struct HttpGetRequest {
    std::string host;  // a name or an address, without port
    int port = 80;
    std::string path;  // "/version.ini"
    std::string userAgent;
    long connectSeconds = 10;  // for the connection
    long totalSeconds = 20;    // for the whole exchange
    std::size_t maxBytes = 0;  // the reading stops once this many have come
};

// Fetches `request.path` from the server directly (no proxy), past every
// cache (nothing is taken from or put into one). Returns the body read, at
// most `maxBytes`; any failure (no HTTP library, no connection, an HTTP
// error status, a time-out) ends the reading and returns what was read up
// to then, so often nothing. Through libcurl on POSIX, WinINet on Windows.
std::string HttpGet(const HttpGetRequest& request);

}  // namespace vm
