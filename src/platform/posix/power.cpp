#include "platform/power.h"

#include <systemd/sd-bus.h>

#include <string_view>

#include "platform/shared_library.h"

namespace vm {

namespace {

constexpr const char* kLibrary = "libsystemd.so.0";
constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kObject = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";

// The sd-bus functions this file calls. libsystemd is loaded only when the
// power state is to change: every other run does without it and the
// libraries it pulls in. The headers give the types only.
struct SdBus {
    SharedLibrary library;
    decltype(&sd_bus_open_system) openSystem = nullptr;
    decltype(&sd_bus_flush_close_unref) flushCloseUnref = nullptr;
    decltype(&sd_bus_call_method) callMethod = nullptr;
    decltype(&sd_bus_message_read) messageRead = nullptr;
    decltype(&sd_bus_message_unref) messageUnref = nullptr;
    decltype(&sd_bus_error_free) errorFree = nullptr;

    // False when the library or one of the functions is missing.
    bool Load() {
        library = SharedLibrary(kLibrary);
        return library.IsLoaded() && library.Resolve("sd_bus_open_system", openSystem) &&
               library.Resolve("sd_bus_flush_close_unref", flushCloseUnref) &&
               library.Resolve("sd_bus_call_method", callMethod) &&
               library.Resolve("sd_bus_message_read", messageRead) &&
               library.Resolve("sd_bus_message_unref", messageUnref) &&
               library.Resolve("sd_bus_error_free", errorFree);
    }
};

// Frees an sd-bus error and message when the call is done with them.
struct CallResult {
    const SdBus& sd;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;

    explicit CallResult(const SdBus& api) : sd(api) {}
    CallResult(const CallResult&) = delete;
    CallResult& operator=(const CallResult&) = delete;
    ~CallResult() {
        sd.errorFree(&error);
        sd.messageUnref(reply);
    }
};

// systemd-logind on the system bus. The library is loaded and the
// connection made on first use and both are kept; when either fails, every
// call answers false at once.
class LogindPowerManager final : public PowerManager {
public:
    LogindPowerManager() = default;
    LogindPowerManager(const LogindPowerManager&) = delete;
    LogindPowerManager& operator=(const LogindPowerManager&) = delete;
    ~LogindPowerManager() override {
        if (bus_ != nullptr)
            sd_.flushCloseUnref(bus_);
    }

    bool CanSuspend() override { return IsAllowed("CanSuspend"); }
    bool CanHibernate() override { return IsAllowed("CanHibernate"); }
    bool CanPowerOff() override { return IsAllowed("CanPowerOff"); }

    bool Suspend() override { return Request("Suspend"); }
    bool Hibernate() override { return Request("Hibernate"); }
    bool PowerOff() override { return Request("PowerOff"); }

private:
    // A missing libsystemd is a missing service.
    sd_bus* Bus() {
        if (!loadTried_) {
            loadTried_ = true;
            loaded_ = sd_.Load();
        }
        if (!loaded_)
            return nullptr;
        if (bus_ == nullptr && sd_.openSystem(&bus_) < 0)
            bus_ = nullptr;
        return bus_;
    }

    // logind answers "yes", "no", "challenge" (allowed after the user
    // authenticates) or "na" (not supported here).
    bool IsAllowed(const char* method) {
        sd_bus* bus = Bus();
        if (bus == nullptr)
            return false;
        CallResult call(sd_);
        if (sd_.callMethod(bus, kService, kObject, kInterface, method, &call.error, &call.reply,
                           "") < 0) {
            return false;
        }
        const char* answer = nullptr;
        if (sd_.messageRead(call.reply, "s", &answer) < 0 || answer == nullptr)
            return false;
        const std::string_view text(answer);
        return text == "yes" || text == "challenge";
    }

    // The argument is "interactive": false, as there is nobody to ask.
    bool Request(const char* method) {
        sd_bus* bus = Bus();
        if (bus == nullptr)
            return false;
        CallResult call(sd_);
        return sd_.callMethod(bus, kService, kObject, kInterface, method, &call.error, &call.reply,
                              "b", 0) >= 0;
    }

    SdBus sd_;
    bool loadTried_ = false;
    bool loaded_ = false;
    sd_bus* bus_ = nullptr;
};

}  // namespace

std::unique_ptr<PowerManager> CreateSystemPowerManager() {
    return std::make_unique<LogindPowerManager>();
}

}  // namespace vm
