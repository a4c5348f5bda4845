#include "platform/local_time.h"

namespace vm {

bool ToLocalTime(std::time_t seconds, std::tm& local) {
    return localtime_s(&local, &seconds) == 0;
}

long UtcOffsetSeconds(std::time_t seconds, const std::tm& local) {
    // The local fields read as if they were UTC, less the real moment.
    std::tm fields = local;
    const std::time_t asUtc = _mkgmtime(&fields);
    return asUtc == static_cast<std::time_t>(-1) ? 0 : static_cast<long>(asUtc - seconds);
}

}  // namespace vm
