/*
 * Converts seconds to local time with localtime_r; the offset is tm_gmtoff.
 */
#include "platform/local_time.h"

namespace vm {

bool ToLocalTime(std::time_t seconds, std::tm& local) {
    return localtime_r(&seconds, &local) != nullptr;
}

long UtcOffsetSeconds(std::time_t, const std::tm& local) {
    return local.tm_gmtoff;
}

}  // namespace vm
