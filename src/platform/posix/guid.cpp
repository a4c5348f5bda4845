/*
 * Makes a random 128-bit identifier and renders it as braced, hyphenated, uppercase hex text.
 * FillRandom reads from getrandom and retries on EINTR. If that call fails, it refills from
 * std::random_device. NewGuidText then sets the version and variant bits before formatting.
 */
#include "platform/guid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <random>

namespace vm {
namespace {

// Fills `bytes` from the kernel's random source; falls back to the standard
// library's source should the kernel call be unavailable.
void FillRandom(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled == bytes.size())
        return;
    // Every byte is overwritten here, so a partial kernel fill is never mixed with library output.
    std::random_device device;
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(device());
}

}  // namespace

std::string NewGuidText() {
    std::array<std::uint8_t, 16> bytes{};
    FillRandom(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    text.reserve(38);
    text += '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    text += '}';
    return text;
}

}  // namespace vm
