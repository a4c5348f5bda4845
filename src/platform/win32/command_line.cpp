#include "platform/win32/command_line.h"

namespace vm {

std::wstring QuoteCommandLineArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands for
        // half of the written ones.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L'"';
}

std::wstring CommandLine(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    // The program name ends at the first quote or blank; it is quoted
    // without escapes (a file name holds no quote).
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    for (const std::wstring& argument : arguments)
        line += L' ' + QuoteCommandLineArgument(argument);
    return line;
}

}  // namespace vm
