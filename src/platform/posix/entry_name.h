#pragma once

#include <climits>
#include <string>
#include <string_view>

namespace vm {

// A single name of an entry as the system takes it; empty when `name` is
// none (empty, with a separator, "." or "..", or too long).
inline std::string EntryName(std::string_view name) {
    if (name.empty() || name.size() > NAME_MAX || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return {};
    }
    return std::string(name);
}

}  // namespace vm
