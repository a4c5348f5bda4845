#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vm {

// A version of four numbers: major, minor, build, revision.
struct VersionNumber {
    std::array<std::uint32_t, 4> parts{};

    bool operator==(const VersionNumber&) const = default;
};

// The program's own version, four 16-bit numbers from the project version
// the program was built with.
VersionNumber ProgramVersion();

// "%d.%d.%d.%d".
std::string VersionText(const VersionNumber& version);

}  // namespace vm
