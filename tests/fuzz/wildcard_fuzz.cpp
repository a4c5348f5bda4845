// Matches arbitrary names against arbitrary wildcard patterns. The input is
// a pattern, a zero byte and a name. Checks the laws of the matching rule:
// a pattern without wildcards matches only itself, "*" matches everything,
// a leading star never loses a match, a pattern matches its own text when
// it has no wildcards, and the filter's matching (through its pattern list
// and lower-casing) agrees with the rule for names already in lower case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "job/file_filter.h"
#include "platform/text_convert.h"

namespace {

std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (size_t pos = 0; pos < utf8.size();)
        out += vm::DecodeUtf8(utf8, pos);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    if (split == std::string_view::npos)
        return 0;
    const std::u32string pattern = CodePoints(input.substr(0, split));
    const std::u32string name = CodePoints(input.substr(split + 1));

    const bool matches = vm::CFileFilter::MatchPattern(pattern, name);
    if (pattern.find_first_of(U"*?") == std::u32string::npos && matches != (pattern == name))
        __builtin_trap();
    if (!vm::CFileFilter::MatchPattern(U"*", name))
        __builtin_trap();
    if (matches && !vm::CFileFilter::MatchPattern(U"*" + pattern, name))
        __builtin_trap();

    // The same test through a filter: patterns split at '|', both sides
    // lower-cased.
    vm::CFileFilter filter;
    filter.options = vm::CFileFilter::kFileNames;
    filter.SetFileNames(vm::SanitizeUtf8(input.substr(0, split)));
    const bool filterMatches =
        filter.Match(vm::SanitizeUtf8(input.substr(split + 1)), vm::CDateTime(), 0, 0);
    if (filter.patterns.size() == 1 && filter.patterns.front() == input.substr(0, split) &&
        vm::ToLowerText(filter.patterns.front()) == filter.patterns.front() &&
        vm::ToLowerText(input.substr(split + 1)) == input.substr(split + 1) &&
        filterMatches != matches) {
        __builtin_trap();
    }
    return 0;
}
