#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/archive/seven_zip_output.h"

// Feeds arbitrary program output to the listing and failure parsers. Checks
// that the listing never holds more members than the output has lines and
// that every failure has a code and a name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const vm::SevenZipListing listing = vm::ParseSevenZipListing(text);
    size_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    if (listing.files.size() > lines)
        __builtin_trap();

    for (const vm::ArchiveFailureInfo& failure : vm::ParseSevenZipFailures(text, "/base/")) {
        if (failure.code <= 0 || failure.path.empty())
            __builtin_trap();
    }
    return 0;
}
