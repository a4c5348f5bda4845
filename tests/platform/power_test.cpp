/*
 * Tests how requested option bits become a power action and how that action is guarded by a
 * permission check. FakePowerManager stands in for the system and records each call in order, so a
 * test compares the whole call sequence. ApplyPowerState is expected to ask only the Can* question
 * for the strongest requested state and to act only on a yes. The last test points the D-Bus
 * system bus at a missing socket and checks that the real manager answers no to every question.
 */
#include "platform/power.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vm {
namespace {

// Records every call; the Can* answers are set per test.
class FakePowerManager final : public PowerManager {
public:
    // All checks default to allowed; a test turns off only the one it denies.
    bool canSuspend = true;
    bool canHibernate = true;
    bool canPowerOff = true;
    std::vector<std::string> calls;

    bool CanSuspend() override { return Record("CanSuspend", canSuspend); }
    bool CanHibernate() override { return Record("CanHibernate", canHibernate); }
    bool CanPowerOff() override { return Record("CanPowerOff", canPowerOff); }
    bool Suspend() override { return Record("Suspend", true); }
    bool Hibernate() override { return Record("Hibernate", true); }
    bool PowerOff() override { return Record("PowerOff", true); }

private:
    bool Record(const char* call, bool answer) {
        calls.emplace_back(call);
        return answer;
    }
};

TEST(ApplyPowerStateTest, StrongestRequestedStateIsApplied) {
    struct Case {
        std::uint32_t options;
        PowerState state;
        std::vector<std::string> calls;
    };
    // Bits 0x08, 0x10 and 0x20 request standby, hibernate and power off, and the highest set one
    // wins: 0x3B holds 0x20, 0x10 and 0x08 and gives power off, while 0xFFFFFFC7 clears exactly
    // those three bits and gives kOn.
    const Case cases[] = {
        {0x00, PowerState::kOn, {}},
        {0x07, PowerState::kOn, {}},  // exit, quiet, rebuild: no power bit
        {0xFFFFFFC7u, PowerState::kOn, {}},
        {0x08, PowerState::kStandby, {"CanSuspend", "Suspend"}},
        {0x10, PowerState::kHibernate, {"CanHibernate", "Hibernate"}},
        {0x20, PowerState::kPowerOff, {"CanPowerOff", "PowerOff"}},
        {0x18, PowerState::kHibernate, {"CanHibernate", "Hibernate"}},
        {0x28, PowerState::kPowerOff, {"CanPowerOff", "PowerOff"}},
        {0x30, PowerState::kPowerOff, {"CanPowerOff", "PowerOff"}},
        {0x3B, PowerState::kPowerOff, {"CanPowerOff", "PowerOff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(RequestedPowerState(c.options), c.state);
        FakePowerManager power;
        ApplyPowerState(c.options, power);
        EXPECT_EQ(power.calls, c.calls);
    }
}

TEST(ApplyPowerStateTest, MissingPermissionChangesNothingAndTriesNoWeakerState) {
    struct Case {
        std::uint32_t options;
        std::string deniedCheck;
    };
    // Each request holds the strongest state's bit plus weaker ones, e.g. 0x38 asks for all three,
    // yet nothing is called after the denied check.
    const Case cases[] = {
        {0x38, "CanPowerOff"},
        {0x18, "CanHibernate"},
        {0x08, "CanSuspend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        FakePowerManager power;
        power.canSuspend = c.deniedCheck != "CanSuspend";
        power.canHibernate = c.deniedCheck != "CanHibernate";
        power.canPowerOff = c.deniedCheck != "CanPowerOff";
        ApplyPowerState(c.options, power);
        EXPECT_EQ(power.calls, std::vector<std::string>{c.deniedCheck});
    }
}

// Points the system bus at a socket that does not exist for the lifetime of
// the object.
class NoSystemBus {
public:
    NoSystemBus() {
        if (const char* old = std::getenv(kVariable))
            old_ = old;
        setenv(kVariable, "unix:path=/nonexistent/vaultmoor-test/system_bus_socket", 1);
    }
    // Restores the previous address, or removes the variable if there was none.
    ~NoSystemBus() {
        if (old_)
            setenv(kVariable, old_->c_str(), 1);
        else
            unsetenv(kVariable);
    }
    NoSystemBus(const NoSystemBus&) = delete;
    NoSystemBus& operator=(const NoSystemBus&) = delete;

private:
    static constexpr const char* kVariable = "DBUS_SYSTEM_BUS_ADDRESS";
    std::optional<std::string> old_;
};

// Only the questions are asked: should the bus be reachable after all, the
// test must not suspend or power off the machine it runs on.
TEST(SystemPowerManagerTest, AnswersNoWhenTheSystemBusIsMissing) {
    // Set before the manager is created and, as the first local, destroyed last, after the
    // manager.
    const NoSystemBus noBus;
    const std::unique_ptr<PowerManager> power = CreateSystemPowerManager();
    ASSERT_NE(power, nullptr);
    EXPECT_FALSE(power->CanSuspend());
    EXPECT_FALSE(power->CanHibernate());
    EXPECT_FALSE(power->CanPowerOff());
}

}  // namespace
}  // namespace vm
