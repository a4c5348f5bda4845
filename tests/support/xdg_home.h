#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace vm {

// A temporary home for one test: HOME and the XDG base directories point
// into a fresh directory (system directories included), and the association
// is kept per user even when the tests run as root. Everything is put back
// when the object goes.
class XdgHome {
public:
    XdgHome() {
        Set("HOME", dir_.MakeDir("home"));
        Set("XDG_DATA_HOME", dir_.MakeDir("home/.local/share"));
        Set("XDG_CONFIG_HOME", dir_.MakeDir("home/.config"));
        Set("XDG_DATA_DIRS", dir_.MakeDir("system/share"));
        Set("XDG_CONFIG_DIRS", dir_.MakeDir("system/xdg"));
        Set("VAULTMOOR_ASSOCIATION_SCOPE", "user");
    }
    ~XdgHome() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    XdgHome(const XdgHome&) = delete;
    XdgHome& operator=(const XdgHome&) = delete;

    const TempDir& Dir() const { return dir_; }
    std::string DataHome() const { return dir_.PathOf("home/.local/share/"); }
    std::string ConfigHome() const { return dir_.PathOf("home/.config/"); }
    std::string SystemData() const { return dir_.PathOf("system/share/"); }
    std::string SystemConfig() const { return dir_.PathOf("system/xdg/"); }

private:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    TempDir dir_{"vm_xdg_"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vm
