/*
 * Converts a pipe-separated filter into the toolkit's ";;"-joined form. The text is split on "|"
 * into description and pattern pairs, and each pattern list is trimmed and joined by spaces. Each
 * description loses any trailing "(...)" before the patterns are appended in parentheses.
 */
#include "presentation/widgets/file_dialog_filter.h"

#include <vector>

namespace vm {
namespace {

// The result always has at least one part: "a|b|" gives "a", "b" and "", and an empty text gives
// one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t pos = text.find(separator); pos != std::string_view::npos;
         pos = text.find(separator, start)) {
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string_view Trim(std::string_view text) {
    // Only spaces are stripped; tabs stay.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The description without a trailing "(patterns)".
std::string_view BareDescription(std::string_view description) {
    description = Trim(description);
    // Only a final ")" triggers the cut, which is made at the last "(": "Jobs (*.vmj)" becomes
    // "Jobs".
    if (description.ends_with(')')) {
        const size_t open = description.rfind('(');
        if (open != std::string_view::npos)
            description = Trim(description.substr(0, open));
    }
    return description;
}

std::string Patterns(std::string_view patterns) {
    std::string result;
    for (std::string_view pattern : Split(patterns, ';')) {
        pattern = Trim(pattern);
        if (pattern.empty())
            continue;
        if (!result.empty())
            result += ' ';
        result += pattern == "*.*" ? std::string_view("*") : pattern;
    }
    return result;
}

}  // namespace

std::string FileDialogFilter(std::string_view pipeSeparated) {
    std::vector<std::string_view> parts = Split(pipeSeparated, '|');
    std::string result;
    // Pairs are read while both halves exist, and a lone last part is ignored. For
    // "Jobs|*.vmj;*.bak|All|*.*||" the pairs give "Jobs (*.vmj *.bak);;All (*)".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;  // the closing "||"
        const std::string patterns = Patterns(parts[i + 1]);
        // A pair whose patterns are all blank is dropped entirely, description included.
        if (patterns.empty())
            continue;
        if (!result.empty())
            result += ";;";
        std::string_view description = BareDescription(parts[i]);
        if (!description.empty()) {
            result += description;
            result += ' ';
        }
        result += '(' + patterns + ')';
    }
    return result;
}

}  // namespace vm
