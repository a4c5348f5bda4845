// Reads arbitrary arguments (separated by zero bytes in the input) as the
// console runner's command line. Parsing either fails with a message or
// gives options within their ranges.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (size_t start = 0; start <= input.size();) {
        const size_t end = std::min(input.find('\0', start), input.size());
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }

    vm::CliOptions options;
    std::string error;
    if (vm::ParseCliOptions(args, options, error)) {
        if ((options.flags & ~0xFFu) != 0 || options.jobFile.size() > size ||
            options.settingsFile.size() > size)
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
