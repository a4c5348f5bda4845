#pragma once

#include <cstdint>
#include <memory>

namespace vm {

// The power bits of a run's options: what the computer is to do once the
// run has ended.
namespace power_request {
inline constexpr std::uint32_t kStandby = 0x08;
inline constexpr std::uint32_t kHibernate = 0x10;
inline constexpr std::uint32_t kPowerOff = 0x20;
inline constexpr std::uint32_t kAll = kStandby | kHibernate | kPowerOff;
}  // namespace power_request

enum class PowerState : std::uint8_t { kOn, kStandby, kHibernate, kPowerOff };

// The strongest state requested by the power bits of `runOptions`: power
// off before hibernation before standby; kOn when none is set.
constexpr PowerState RequestedPowerState(std::uint32_t runOptions) {
    if ((runOptions & power_request::kPowerOff) != 0)
        return PowerState::kPowerOff;
    if ((runOptions & power_request::kHibernate) != 0)
        return PowerState::kHibernate;
    if ((runOptions & power_request::kStandby) != 0)
        return PowerState::kStandby;
    return PowerState::kOn;
}

// The system's power service. Can* tell whether this process may ask for the
// state; the others ask for it and tell whether the system took the request
// (a suspend returns when the computer is awake again or at once, as the
// system handles it). Every answer is false when the service cannot be
// reached.
class PowerManager {
public:
    virtual ~PowerManager() = default;

    virtual bool CanSuspend() = 0;
    virtual bool CanHibernate() = 0;
    virtual bool CanPowerOff() = 0;

    virtual bool Suspend() = 0;
    virtual bool Hibernate() = 0;
    virtual bool PowerOff() = 0;
};

// The power service of the platform the program runs on.
std::unique_ptr<PowerManager> CreateSystemPowerManager();

// Puts the computer into the strongest state the power bits of `runOptions`
// ask for. Without the permission for that state, or when the system refuses
// or cannot be reached, nothing changes and nothing is reported; a weaker
// state is never tried instead.
inline void ApplyPowerState(std::uint32_t runOptions, PowerManager& power) {
    switch (RequestedPowerState(runOptions)) {
        case PowerState::kPowerOff:
            if (power.CanPowerOff())
                power.PowerOff();
            return;
        case PowerState::kHibernate:
            if (power.CanHibernate())
                power.Hibernate();
            return;
        case PowerState::kStandby:
            if (power.CanSuspend())
                power.Suspend();
            return;
        case PowerState::kOn:
            return;
    }
}

}  // namespace vm
