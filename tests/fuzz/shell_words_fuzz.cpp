// Splits an arbitrary parameter text (a command action's "Parameter" from
// a job file) into arguments. Quoting every argument in single quotes and
// splitting again must give the same arguments back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell_words.h"

namespace {

std::string Quoted(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += " '";
        for (const char c : word) {
            if (c == '\'')
                text += "'\\''";
            else
                text += c;
        }
        text += '\'';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = vm::SplitShellWords(text);
    if (words.size() > size)
        __builtin_trap();
    if (vm::SplitShellWords(Quoted(words)) != words)
        __builtin_trap();
    return 0;
}
