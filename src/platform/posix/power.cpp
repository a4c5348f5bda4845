#include "platform/power.h"

#include <systemd/sd-bus.h>

#include <string_view>

namespace vm {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kObject = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";

// Frees an sd-bus error and message when the call is done with them.
struct CallResult {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;

    CallResult() = default;
    CallResult(const CallResult&) = delete;
    CallResult& operator=(const CallResult&) = delete;
    ~CallResult() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
};

// systemd-logind on the system bus. The connection is made on first use
// and kept; when it cannot be made, every call answers false at once.
class LogindPowerManager final : public PowerManager {
public:
    LogindPowerManager() = default;
    LogindPowerManager(const LogindPowerManager&) = delete;
    LogindPowerManager& operator=(const LogindPowerManager&) = delete;
    ~LogindPowerManager() override { sd_bus_flush_close_unref(bus_); }

    bool CanSuspend() override { return IsAllowed("CanSuspend"); }
    bool CanHibernate() override { return IsAllowed("CanHibernate"); }
    bool CanPowerOff() override { return IsAllowed("CanPowerOff"); }

    bool Suspend() override { return Request("Suspend"); }
    bool Hibernate() override { return Request("Hibernate"); }
    bool PowerOff() override { return Request("PowerOff"); }

private:
    sd_bus* Bus() {
        if (bus_ == nullptr && sd_bus_open_system(&bus_) < 0)
            bus_ = nullptr;
        return bus_;
    }

    // logind answers "yes", "no", "challenge" (allowed after the user
    // authenticates) or "na" (not supported here).
    bool IsAllowed(const char* method) {
        sd_bus* bus = Bus();
        if (bus == nullptr)
            return false;
        CallResult call;
        if (sd_bus_call_method(bus, kService, kObject, kInterface, method, &call.error, &call.reply,
                               "") < 0) {
            return false;
        }
        const char* answer = nullptr;
        if (sd_bus_message_read(call.reply, "s", &answer) < 0 || answer == nullptr)
            return false;
        const std::string_view text(answer);
        return text == "yes" || text == "challenge";
    }

    // The argument is "interactive": false, as there is nobody to ask.
    bool Request(const char* method) {
        sd_bus* bus = Bus();
        if (bus == nullptr)
            return false;
        CallResult call;
        return sd_bus_call_method(bus, kService, kObject, kInterface, method, &call.error,
                                  &call.reply, "b", 0) >= 0;
    }

    sd_bus* bus_ = nullptr;
};

}  // namespace

std::unique_ptr<PowerManager> CreateSystemPowerManager() {
    return std::make_unique<LogindPowerManager>();
}

}  // namespace vm
