#pragma once

#include <curl/curl.h>

#include <string>

namespace vm {

// On Windows the DLL of curl's own Windows build, beside the program.
#ifdef _WIN32
inline constexpr const char* kCurlLibrary = "libcurl-x64.dll";
#else
inline constexpr const char* kCurlLibrary = "libcurl.so.4";
#endif

// The libcurl functions the program calls. libcurl is loaded at run time:
// it pulls in TLS, Kerberos, LDAP and compression libraries, several MiB
// that a run which sends no mail should not carry. The headers give the
// types only.
struct CurlApi {
    // False when libcurl or one of the functions could not be loaded; `error`
    // then reads kCurlLibrary, " could not be loaded: " and the loader's text,
    // and every function is null.
    bool loaded = false;
    std::string error;

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;  // variadic, as the original
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_strerror) urlStrerror = nullptr;
};

// libcurl's functions, loaded and libcurl initialised by the first call
// from any thread. The library then stays loaded until the process ends.
const CurlApi& Curl();

// Releases libcurl's global resources (and those of its TLS library) at the
// program's exit, once, if an earlier Curl() loaded and initialised it;
// loads nothing otherwise. No libcurl call may follow.
void CleanUpCurl();

}  // namespace vm
