/*
 * Loads the libcurl shared library once per process and resolves the entry points the SMTP client
 * uses into a CurlApi table. Curl() builds the table under a once flag on its first call, runs the
 * global initialisation only when every symbol has resolved, and returns the same table on every
 * later call. A failed load gives a table whose loaded flag is false and whose error text names
 * the library and the loader's message.
 */
#include "actions/curl_api.h"

#include <mutex>

#include "platform/shared_library.h"

namespace vm {

namespace {

CurlApi Resolve(SharedLibrary& library) {
    CurlApi api;
    // The && chain stops at the first symbol that does not resolve, so a partly filled table is
    // never returned.
    const bool complete = library.IsLoaded() &&
                          library.Resolve("curl_global_init", api.globalInit) &&
                          library.Resolve("curl_easy_init", api.easyInit) &&
                          library.Resolve("curl_easy_cleanup", api.easyCleanup) &&
                          library.Resolve("curl_easy_setopt", api.easySetopt) &&
                          library.Resolve("curl_easy_getinfo", api.easyGetinfo) &&
                          library.Resolve("curl_easy_perform", api.easyPerform) &&
                          library.Resolve("curl_easy_strerror", api.easyStrerror) &&
                          library.Resolve("curl_slist_append", api.slistAppend) &&
                          library.Resolve("curl_slist_free_all", api.slistFreeAll) &&
                          library.Resolve("curl_url", api.url) &&
                          library.Resolve("curl_url_cleanup", api.urlCleanup) &&
                          library.Resolve("curl_url_set", api.urlSet) &&
                          library.Resolve("curl_url_strerror", api.urlStrerror);
    if (!complete) {
        // A fresh table holds only the error text, so no pointer from the partial attempt
        // survives.
        CurlApi missing;
        missing.error = std::string(kCurlLibrary) + " could not be loaded: " + library.Error();
        return missing;
    }
    api.loaded = true;
    return api;
}

struct LoadedCurl {
    SharedLibrary library{kCurlLibrary};
    // Member order matters: the library is opened before Resolve reads it.
    CurlApi api = Resolve(library);
};

}  // namespace

const CurlApi& Curl() {
    // Never unloaded: libcurl and the TLS library clean up after themselves
    // when the process ends, and other threads may still hold handles then.
    static LoadedCurl* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = new LoadedCurl;
        if (loaded->api.loaded)
            loaded->api.globalInit(CURL_GLOBAL_DEFAULT);
    });
    return loaded->api;
}

}  // namespace vm
