#include "presentation/main_window/compact_path.h"

namespace vm {
namespace {

constexpr std::string_view kEllipsis = "...";

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        count += IsContinuationByte(c) ? 0 : 1;
    return count;
}

// The first `count` code points of `text`.
std::string_view LeadingCodePoints(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size(); ++end) {
        if (!IsContinuationByte(text[end]) && seen++ == count)
            break;
    }
    return text.substr(0, end);
}

// Only dots, when there is no room for anything else.
std::string Dots(std::size_t maxChars) {
    return std::string(maxChars, '.');
}

}  // namespace

std::string CompactPath(std::string_view path, std::size_t maxChars, PathStyle style) {
    if (CodePoints(path) <= maxChars)
        return std::string(path);

    std::size_t nameStart = path.size();
    while (nameStart > 0 && !style.IsSeparator(path[nameStart - 1]))
        --nameStart;

    if (nameStart == 0) {
        // A bare name: its start, then the ellipsis.
        if (maxChars <= kEllipsis.size())
            return Dots(maxChars);
        return std::string(LeadingCodePoints(path, maxChars - kEllipsis.size())) +
               std::string(kEllipsis);
    }

    // The file name with the separator in front of it.
    const std::string_view tail = path.substr(nameStart - 1);
    const std::size_t tailChars = CodePoints(tail);
    if (tailChars + kEllipsis.size() <= maxChars) {
        const std::size_t headChars = maxChars - kEllipsis.size() - tailChars;
        return std::string(LeadingCodePoints(path, headChars)) + std::string(kEllipsis) +
               std::string(tail);
    }

    // Even the file name does not fit: "...", the separator, the name's
    // start and another "...".
    const std::size_t frame = 2 * kEllipsis.size() + 1;
    if (maxChars <= frame)
        return Dots(maxChars);
    return std::string(kEllipsis) + tail.front() +
           std::string(LeadingCodePoints(tail.substr(1), maxChars - frame)) +
           std::string(kEllipsis);
}

}  // namespace vm
