/*
 * Hashes a name by multiply-then-xor over at most ten evenly spaced UTF-16 code units.
 */
#include "base/hash_map17.h"

#include "platform/text_convert.h"

namespace vm {

std::uint32_t NameHash(std::string_view utf8Name) {
    const std::u16string units = Utf8ToUtf16(utf8Name);
    const size_t length = units.size();
    // Length 25 gives step 3, so units 0, 3, ..., 24 are sampled.
    const size_t step = length / 10 + 1;
    std::uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; i += step)
        h = (h * 16777619u) ^ units[i];
    return h;
}

}  // namespace vm
