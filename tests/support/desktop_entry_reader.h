#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::test {

// A reader of Desktop Entry files written from the rules of the format
// alone, to check what the program writes: the keys of the group
// "[Desktop Entry]" with their string values unescaped, and the command of
// the "Exec" key split into its arguments.

// Unescapes a string value: "\s", "\n", "\t", "\r" and "\\". Anything else
// after a backslash is kept as it is.
inline std::string UnescapeDesktopValue(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                text += ' ';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case '\\':
                text += '\\';
                break;
            default:
                text += '\\';
                text += value[i];
        }
    }
    return text;
}

// The unescaped values of the group "[Desktop Entry]"; comments and blank
// lines skipped, spaces around '=' dropped.
inline std::map<std::string, std::string> ReadDesktopEntry(std::string_view file) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    while (!file.empty()) {
        const size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        keys[std::string(key)] = UnescapeDesktopValue(value);
    }
    return keys;
}

// Splits an unescaped Exec value into arguments: spaces separate arguments
// outside double quotes; inside them a backslash takes the next '"', '`',
// '$' or '\' literally; "%%" stands for '%'. Any other field code, a
// reserved character outside quotes or an unclosed quote makes the command
// invalid (nullopt).
inline std::optional<std::vector<std::string>> SplitDesktopExec(std::string_view exec) {
    static constexpr std::string_view kReserved = "\t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '%') {
            if (i + 1 == exec.size() || exec[i + 1] != '%')
                return std::nullopt;
            current += '%';
            inArgument = true;
            ++i;
        } else if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (i + 1 == exec.size() ||
                    std::string_view("\"`$\\").find(exec[i + 1]) == std::string_view::npos)
                    return std::nullopt;
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
        } else if (kReserved.find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

}  // namespace vm::test
