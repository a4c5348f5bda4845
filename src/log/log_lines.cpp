/*
 * Collects a log's elements in one of two forms, fixed at construction. Every writer goes through
 * Add, which turns a pending Separate into one empty element.
 */
#include "log/log_lines.h"

#include "base/str_printf.h"
#include "base/string_table.h"

namespace vm {

namespace {
constexpr double kBytesPerMiB = 1048576.0;
constexpr std::string_view kCrLf = "\r\n";
}  // namespace

std::string CLogLines::MiB(std::int64_t bytes) {
    // For example, 1572864 bytes give "1.50".
    return StrPrintf("%.2f", static_cast<double>(bytes) / kBytesPerMiB);
}

void CLogLines::Add(std::string element) {
    // For example, Separate, Separate, Header gives one blank line and then the header, while a
    // Separate before any element gives none.
    if (separatorPending_ && !elements_.empty())
        elements_.emplace_back();
    separatorPending_ = false;
    elements_.push_back(std::move(element));
}

std::string CLogLines::Line(std::string_view key, TextId labelId, std::string_view machineValue,
                            std::string_view humanValue) const {
    std::string line;
    if (machine_) {
        line.append(key).append("=").append(machineValue);
    } else {
        // The human line is the label text, a space, then the value.
        line.append(LoadText(labelId)).append(" ").append(humanValue);
    }
    return line;
}

void CLogLines::Header(std::string_view name, TextId textId) {
    if (machine_)
        Add("[" + std::string(name) + "]");
    else
        Add(std::string(LoadText(textId)));
}

void CLogLines::HumanText(TextId textId) {
    if (!machine_)
        Add(std::string(LoadText(textId)));
}

void CLogLines::Value(std::string_view key, TextId labelId, std::string_view machineValue,
                      std::string_view humanValue) {
    Add(Line(key, labelId, machineValue, humanValue));
}

void CLogLines::Count(std::string_view key, TextId labelId, bool complete, std::int64_t count) {
    // -1 marks an incomplete phase in both forms.
    const std::string value = complete ? std::to_string(count) : "-1";
    Value(key, labelId, value, value);
}

void CLogLines::Bytes(std::string_view key, TextId labelId, bool complete, std::int64_t bytes) {
    if (!complete) {
        Value(key, labelId, "-1", "-1");
        return;
    }
    const std::string value = std::to_string(bytes);
    // For example, 1572864 is written as "1572864" in the machine form and "1572864 (1.50 MiB)" in
    // the human form.
    Value(key, labelId, value, value + " (" + MiB(bytes) + " MiB)");
}

void CLogLines::Entry(const std::vector<LogEntryLine>& lines, int index) {
    std::string element;
    // Each key gets the entry number, so "Source" at index 3 becomes "Source_3". The lines are
    // joined by CR LF into one element.
    const std::string number = "_" + std::to_string(index);
    for (const LogEntryLine& line : lines) {
        if (&line != &lines.front())
            element += kCrLf;
        element +=
            Line(std::string(line.key) + number, line.labelId, line.machineValue, line.humanValue);
    }
    Add(std::move(element));
}

}  // namespace vm
