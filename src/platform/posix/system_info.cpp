/*
 * Gives the host name as valid UTF-8, and a computer name cut to at most 15 UTF-16 units without
 * splitting a character.
 */
#include "platform/system_info.h"

#include <unistd.h>

#include <climits>

#include "platform/text_convert.h"

namespace vm {

namespace {

constexpr size_t kComputerNameUnits = 15;

}  // namespace

std::string HostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return SanitizeUtf8(buffer);
}

std::string ComputerName() {
    const std::string name = HostName();
    std::string kept;
    size_t units = 0;
    for (size_t pos = 0; pos < name.size();) {
        const char32_t cp = DecodeUtf8(name, pos);
        // Code points above 0xFFFF count as two units, like a surrogate pair.
        units += cp > 0xFFFF ? 2 : 1;
        if (units > kComputerNameUnits)
            break;
        AppendUtf8(kept, cp);
    }
    return kept;
}

}  // namespace vm
