#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli_test_tree.h"

namespace vm::test {

// A log file as written: its bytes and its lines (the byte-order mark
// removed, split at CR LF).
struct LogFile {
    std::string bytes;
    std::vector<std::string> lines;
};

inline LogFile ReadLog(const std::string& path) {
    LogFile log;
    log.bytes = ReadFile(path);
    std::string_view text = log.bytes;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (;;) {
        const size_t end = text.find("\r\n");
        log.lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return log;
}

// The log files of a job in a directory, oldest first (by the time stamp in
// their names).
inline std::vector<std::string> LogsOf(const std::string& dir, const std::string& jobName) {
    std::vector<std::string> logs;
    const std::regex form(jobName + R"(_\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d\.log)");
    for (const std::string& name : NamesContaining(dir, ".log")) {
        if (std::regex_match(name, form))
            logs.push_back(name);
    }
    return logs;
}

inline std::string NewestLog(const std::string& dir, const std::string& jobName) {
    const std::vector<std::string> logs = LogsOf(dir, jobName);
    return logs.empty() ? std::string() : dir + logs.back();
}

// The start of a log file as a run writes it, for logs of earlier runs that
// a test lays down; followed by `rest`.
inline std::string EarlierLogText(std::string_view rest = {}) {
    return "\xEF\xBB\xBF[JobSummary]\r\n" + std::string(rest);
}

// The lines of a machine-readable section, without its header, up to the
// next section or the end.
inline std::vector<std::string> SectionLines(const LogFile& log, std::string_view section) {
    const std::string header = "[" + std::string(section) + "]";
    auto it = std::find(log.lines.begin(), log.lines.end(), header);
    std::vector<std::string> lines;
    if (it == log.lines.end())
        return lines;
    for (++it; it != log.lines.end() && !it->starts_with("["); ++it)
        lines.push_back(*it);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

inline bool HasSection(const LogFile& log, std::string_view section) {
    const std::string header = "[" + std::string(section) + "]";
    return std::find(log.lines.begin(), log.lines.end(), header) != log.lines.end();
}

// The value of "key=value" in a section.
inline std::optional<std::string> Value(const LogFile& log, std::string_view section,
                                        std::string_view key) {
    const std::string prefix = std::string(key) + "=";
    for (const std::string& line : SectionLines(log, section)) {
        if (line.starts_with(prefix))
            return line.substr(prefix.size());
    }
    return std::nullopt;
}

// One numbered entry of a section: key without its "_%d" -> value.
using LogEntry = std::map<std::string, std::string>;

// The entries of a section in order; an entry's keys carry its number.
inline std::vector<LogEntry> Entries(const LogFile& log, std::string_view section) {
    std::vector<LogEntry> entries;
    for (const std::string& line : SectionLines(log, section)) {
        const size_t equals = line.find('=');
        const size_t underscore = line.rfind('_', equals);
        if (line.empty() || equals == std::string::npos || underscore == std::string::npos)
            continue;
        const size_t number = std::stoul(line.substr(underscore + 1, equals - underscore - 1));
        if (entries.size() <= number)
            entries.resize(number + 1);
        entries[number][line.substr(0, underscore)] = line.substr(equals + 1);
    }
    return entries;
}

// Source path -> the entry of a section that names it.
inline std::map<std::string, LogEntry> EntriesBySource(const LogFile& log,
                                                       std::string_view section) {
    std::map<std::string, LogEntry> bySource;
    for (const LogEntry& entry : Entries(log, section))
        bySource[entry.at("Source")] = entry;
    return bySource;
}

// Checks every line of a log against a pattern: exact text, or a regular
// expression after "re:".
inline void ExpectLines(const LogFile& log, const std::vector<std::string>& patterns) {
    ASSERT_EQ(log.lines.size(), patterns.size()) << "log:\n" << log.bytes;
    for (size_t i = 0; i < patterns.size(); ++i) {
        const std::string& pattern = patterns[i];
        if (pattern.starts_with("re:")) {
            EXPECT_TRUE(std::regex_match(log.lines[i], std::regex(pattern.substr(3))))
                << "line " << i << ": " << log.lines[i] << "\npattern: " << pattern;
        } else {
            EXPECT_EQ(log.lines[i], pattern) << "line " << i;
        }
    }
}

// The file's bytes: byte-order mark, CR LF between lines and none at the end.
inline void ExpectLogBytes(const LogFile& log) {
    EXPECT_TRUE(log.bytes.starts_with("\xEF\xBB\xBF"));
    EXPECT_FALSE(log.bytes.ends_with("\n"));
    for (size_t at = log.bytes.find('\n'); at != std::string::npos;
         at = log.bytes.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && log.bytes[at - 1] == '\r') << "bare line feed at byte " << at;
    }
}

}  // namespace vm::test
