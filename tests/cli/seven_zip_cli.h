#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace vm::test {

// Text in single quotes for the shell.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

struct SevenZipRun {
    int exitCode = -1;
    std::string output;
};

// Runs the real 7zz with `arguments` (already quoted for the shell); a
// non-empty `password` is typed on its standard input, as 7-Zip asks for it.
// The output holds the error stream too unless `errors` is false.
inline SevenZipRun RunSevenZip(const std::string& arguments, const std::string& password = {},
                               bool errors = true) {
    const std::string input =
        password.empty() ? "</dev/null" : "<<'VM_PASSWORD'\n" + password + "\nVM_PASSWORD\n";
    const std::string command = "7zz " + arguments + (errors ? " 2>&1 " : " 2>/dev/null ") + input;
    SevenZipRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The member names 7-Zip lists in an archive; {"<unreadable>"} when it
// cannot open it.
inline std::set<std::string> MembersOf(const std::string& archive,
                                       const std::string& password = {}) {
    const SevenZipRun run = RunSevenZip("l -slt " + ShellQuoted(archive), password);
    if (run.exitCode != 0)
        return {"<unreadable>"};
    const std::string& text = run.output;
    std::set<std::string> members;
    std::istringstream lines(text.substr(std::min(text.find("\n----------\n"), text.size())));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("Path = "))
            members.insert(line.substr(7));
    }
    return members;
}

// The contents of one member, extracted with `password`; nothing when 7-Zip
// fails.
inline std::optional<std::string> MemberContent(const std::string& archive,
                                                const std::string& member,
                                                const std::string& password = {}) {
    SevenZipRun run = RunSevenZip(
        "x -so -spd " + ShellQuoted(archive) + " -- " + ShellQuoted(member), password, false);
    if (run.exitCode != 0)
        return std::nullopt;
    return run.output;
}

// Extracts every member into `directory` with `password`; true when 7-Zip
// reports no error.
inline bool ExtractArchive(const std::string& archive, const std::string& directory,
                           const std::string& password = {}) {
    return RunSevenZip("x -y -spd -o" + ShellQuoted(directory) + " " + ShellQuoted(archive),
                       password)
               .exitCode == 0;
}

}  // namespace vm::test
