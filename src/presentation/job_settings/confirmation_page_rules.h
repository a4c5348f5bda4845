#pragma once

#include <cstdint>
#include <string_view>

namespace vm {

// The countdown of a confirmation list lasts at least 5 seconds and at most
// two hours.
inline constexpr std::int32_t kMinConfirmationSeconds = 5;
inline constexpr std::int32_t kMaxConfirmationSeconds = 7200;

// The seconds a confirmation box's text stands for: the number at its start
// (0 when there is none), brought into 5 to 7200.
std::int32_t ConfirmationSeconds(std::string_view text);

// Which controls of one confirmation group (backup or cleanup) the user may
// change.
struct ConfirmationEnabling {
    bool showAlwaysAndAutoContinue = false;  // the second and third checks
    bool countdown = false;                  // the seconds box and the three actions

    bool operator==(const ConfirmationEnabling&) const = default;
};

// The list check governs everything else of its group; the countdown also
// needs the not-confirmed-within check.
ConfirmationEnabling ConfirmationEnablingFor(bool showList, bool autoContinue);

}  // namespace vm
