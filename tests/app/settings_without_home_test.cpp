// Without HOME and XDG_CONFIG_HOME there is no user settings directory, and
// no shared or relative directory takes its place.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "app/settings_location.h"
#include "platform/program_paths.h"

namespace vm {
namespace {

// Sets or removes an environment variable for the length of a test.
class ScopedVariable {
public:
    // Keeps the variable's old value only if it was set, so the destructor can put back either
    // that value or the unset state; a nullopt `value` removes the variable for the test.
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Restores what the constructor found: the saved text, or an unset variable if there was none
    // before.
    ~ScopedVariable() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying is deleted because two copies would each restore the variable in their destructors.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SettingsWithoutHomeTest, NoUsableVariableGivesNoUserDirectory) {
    const struct {
        const char* name;
        std::optional<std::string> home;
        std::optional<std::string> xdg;
        std::string expected;
    } cases[] = {
        {"both unset", std::nullopt, std::nullopt, ""},
        {"both empty", "", "", ""},
        {"relative HOME", "relative/home", std::nullopt, ""},
        {"relative XDG_CONFIG_HOME, no HOME", std::nullopt, "config", ""},
        {"HOME only", "/home/anna", std::nullopt, "/home/anna/.config/Vaultmoor/"},
        {"XDG_CONFIG_HOME first", "/home/anna", "/etc/xdg-anna/", "/etc/xdg-anna/Vaultmoor/"},
    };
    // "XDG_CONFIG_HOME first" expects the absolute XDG path to win over HOME. "HOME only" expects
    // ".config/Vaultmoor/" to be appended under HOME.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both guards end with each loop pass, in reverse order, so every case starts from the
        // environment the test began with.
        const ScopedVariable home("HOME", c.home);
        const ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
        // The same answer is checked three ways: directly, through the startup values, and through
        // NewSettingsLocation, which must find a location only when the directory is not empty.
        EXPECT_EQ(UserSettingsDirectory(), c.expected);
        const StartupValues values = DetermineStartupValues();
        EXPECT_EQ(values.userSettingsDirectory, c.expected);
        EXPECT_EQ(
            NewSettingsLocation(values.programDirectory, values.userSettingsDirectory, true).found,
            !c.expected.empty());
    }
}

}  // namespace
}  // namespace vm
