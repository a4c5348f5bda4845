#include "log/result_code_text.h"

#include <climits>
#include <string_view>

#include "platform/error_codes.h"

namespace vm {

namespace {

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The C library answers a code it does not know with a made-up text that
// ends in the number ("Unknown error 4711"). That is no message for the
// code, so it is recognised by the form the library gives a surely unknown
// code.
bool IsMadeUpText(std::string_view text, int code) {
    static const std::string unknownPrefix = [] {
        const std::string probe = std::to_string(INT_MAX);
        std::string unknown = SystemErrorText(INT_MAX);
        if (!unknown.ends_with(probe))
            return std::string();
        unknown.resize(unknown.size() - probe.size());
        return unknown;
    }();
    if (unknownPrefix.empty())
        return false;
    return text.starts_with(unknownPrefix) &&
           text.substr(unknownPrefix.size()) == std::to_string(code);
}

}  // namespace

std::string SystemMessageText(int code) {
    const std::string text = SystemErrorText(code);
    if (IsMadeUpText(text, code))
        return {};
    return std::string(Trim(text));
}

std::string CodeWithText(std::int32_t code, bool archiveMember) {
    std::string text;
    if (archiveMember && IsArchiveResult(code))
        text = ArchiveResultText(code);
    if (text.empty())
        text = SystemMessageText(code);
    std::string out = std::to_string(code);
    if (!text.empty())
        out += " (" + text + ")";
    return out;
}

}  // namespace vm
