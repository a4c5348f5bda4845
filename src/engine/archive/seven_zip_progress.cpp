/*
 * Rebuilds 7-Zip's redrawn status line from a byte stream: Feed collects characters in pending_
 * and, at each backspace, CR or LF, hands the text to ParseStatus, which adds a report only when
 * the percentage or file name differs from lastPercent_ or lastName_. The erasing runs of
 * backspaces and blanks yield empty or blank texts, which ParseStatus drops because they start
 * with no number.
 */
#include "engine/archive/seven_zip_progress.h"

#include <algorithm>

namespace vm {

namespace {

// A status longer than this is no status line; its text is dropped.
constexpr size_t kMaxStatusLength = 64 * 1024;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the decimal number at the start of `text` and removes it.
bool TakeNumber(std::string_view& text, int& value) {
    size_t digits = 0;
    value = 0;
    while (digits < text.size() && IsDigit(text[digits])) {
        // The value is clamped at every digit so a long digit run cannot overflow int; it reads as
        // 1000000 and is later capped at 100.
        value = std::min(value * 10 + (text[digits] - '0'), 1000000);
        ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
}

void SkipBlanks(std::string_view& text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace

void CSevenZipProgressParser::Feed(std::string_view bytes,
                                   std::vector<ArchiveProgressInfo>& reports) {
    for (const char c : bytes) {
        if (c == '\b' || c == '\r' || c == '\n') {
            ParseStatus(pending_, reports);
            pending_.clear();
        } else if (pending_.size() < kMaxStatusLength) {
            pending_ += c;
        }
    }
}

void CSevenZipProgressParser::ParseStatus(std::string_view status,
                                          std::vector<ArchiveProgressInfo>& reports) {
    SkipBlanks(status);
    int percent = 0;
    if (!TakeNumber(status, percent) || status.empty() || status.front() != '%')
        return;
    status.remove_prefix(1);
    percent = std::min(percent, 100);
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        reports.push_back({ArchiveProgressInfo::kPercent, percent, {}});
    }

    // "[files done] <sign> <name>"
    SkipBlanks(status);
    std::string_view rest = status;
    int filesDone = 0;
    // The files-done count is removed only when a blank follows it, so "42% 3 + a" leaves "+ a",
    // while text that starts with digits and no blank stays whole.
    if (TakeNumber(rest, filesDone) && !rest.empty() && rest.front() == ' ') {
        SkipBlanks(rest);
        status = rest;
    }
    // A sign is one non-digit character followed by a blank: "+ dir/file.txt" gives the name
    // "dir/file.txt".
    const bool hasSign = status.size() > 2 && status[1] == ' ' && status[0] != ':' &&
                         status[0] != ' ' && !IsDigit(status[0]);
    if (!hasSign)
        return;
    const std::string_view name = status.substr(2);
    if (name != lastName_) {
        lastName_ = name;
        reports.push_back({ArchiveProgressInfo::kFileName, percent, std::string(name)});
    }
}

}  // namespace vm
