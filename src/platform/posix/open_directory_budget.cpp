/*
 * Gives one eighth of the soft open-file limit, kept within 16 to 128; an unreadable or infinite
 * limit counts as 1024, giving 128.
 */
#include <sys/resource.h>

#include <algorithm>

#include "platform/directory_chain.h"

namespace vm {

std::size_t OpenDirectoryBudget() {
    rlimit limit{};
    rlim_t soft = 1024;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        soft = limit.rlim_cur;
    return std::clamp<std::size_t>(static_cast<std::size_t>(soft / 8), 16, 128);
}

}  // namespace vm
