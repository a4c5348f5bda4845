/*
 * Loads libcurl at first use, resolves the functions the program calls into one CurlApi, and keeps
 * it for the rest of the process. Curl() builds the single LoadedCurl under a once flag. It calls
 * curl_global_init only when every function resolved, then publishes the pointer with release
 * ordering. CleanUpCurl reads that pointer with acquire ordering and never triggers loading. It
 * runs curl_global_cleanup at most once, and only if initialisation returned CURLE_OK.
 */
#include "platform/curl_api.h"

#include <atomic>
#include <mutex>

#include "platform/shared_library.h"

namespace vm {

namespace {

CurlApi Resolve(SharedLibrary& library) {
    CurlApi api;
    // The && chain stops at the first lookup that fails, so any one missing function makes the
    // whole set incomplete.
    const bool complete = library.IsLoaded() &&
                          library.Resolve("curl_global_init", api.globalInit) &&
                          library.Resolve("curl_global_cleanup", api.globalCleanup) &&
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
        // A fresh CurlApi is returned, so no pointer resolved before the failure survives: every
        // function stays null.
        CurlApi missing;
        missing.error = std::string(kCurlLibrary) + " could not be loaded: " + library.Error();
        return missing;
    }
    api.loaded = true;
    return api;
}

// Members initialise in declaration order, so the library is loaded before Resolve looks anything
// up in it.
struct LoadedCurl {
    SharedLibrary library{kCurlLibrary};
    CurlApi api = Resolve(library);
    bool initialised = false;
};

// Set once by the first Curl(); null while libcurl was never asked for.
std::atomic<LoadedCurl*> g_loaded{nullptr};
std::atomic<bool> g_cleanedUp{false};

}  // namespace

const CurlApi& Curl() {
    // Never unloaded: other threads may still hold handles at the end, and
    // the process's exit unmaps it anyway.
    static std::once_flag once;
    std::call_once(once, [] {
        auto* loaded = new LoadedCurl;
        if (loaded->api.loaded)
            loaded->initialised = loaded->api.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        g_loaded.store(loaded, std::memory_order_release);
    });
    return g_loaded.load(std::memory_order_acquire)->api;
}

void CleanUpCurl() {
    const LoadedCurl* loaded = g_loaded.load(std::memory_order_acquire);
    // Nothing is loaded here when Curl() was never called.
    if (loaded == nullptr || !loaded->initialised)
        return;
    // The exchange turns every later call, from any thread, into a no-op.
    if (!g_cleanedUp.exchange(true))
        loaded->api.globalCleanup();
}

}  // namespace vm
