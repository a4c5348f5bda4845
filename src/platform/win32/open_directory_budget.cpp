#include "platform/directory_chain.h"

namespace vm {

// Windows limits open handles only by memory; the walks keep the number
// POSIX allows at most.
std::size_t OpenDirectoryBudget() {
    return 128;
}

}  // namespace vm
