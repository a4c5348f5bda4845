#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_id.h"

namespace vm {

// One line of a log entry: the machine-readable key (without its "_%d"
// number), the string-table number of the human-readable label and the
// value in each form.
struct LogEntryLine {
    std::string_view key;
    TextId labelId;
    std::string machineValue;
    std::string humanValue;
};

// The text of a log as it is built: one element per line, except that one
// element holds all lines of one file entry. Each line is written in the
// machine-readable form ("Key=value", "[Section]") or the human-readable
// form ("Label: value", "*** Section ***").
class CLogLines {
public:
    explicit CLogLines(bool machineReadable) : machine_(machineReadable) {}

    bool MachineReadable() const { return machine_; }
    const std::vector<std::string>& Elements() const { return elements_; }
    std::vector<std::string> TakeElements() { return std::move(elements_); }

    // A blank line between two parts. It is written only when something
    // follows, and never at the start or twice in a row.
    void Separate() { separatorPending_ = true; }

    // "[name]" or the text with the number `textId`.
    void Header(std::string_view name, TextId textId);
    // A line of the human-readable form only (such as "No errors occurred").
    void HumanText(TextId textId);
    // "key=machineValue" or "Label: humanValue".
    void Value(std::string_view key, TextId labelId, std::string_view machineValue,
               std::string_view humanValue);
    // A count, or -1 when the phase that produces it did not complete.
    void Count(std::string_view key, TextId labelId, bool complete, std::int64_t count);
    // A byte count, shown as "bytes (x.xx MiB)" in the human-readable form;
    // -1 when the phase that produces it did not complete.
    void Bytes(std::string_view key, TextId labelId, bool complete, std::int64_t bytes);
    // The lines of one file entry, numbered `index`, as one element.
    void Entry(const std::vector<LogEntryLine>& lines, int index);

    // "%.2f" of bytes in MiB.
    static std::string MiB(std::int64_t bytes);

private:
    void Add(std::string element);
    std::string Line(std::string_view key, TextId labelId, std::string_view machineValue,
                     std::string_view humanValue) const;

    bool machine_;
    bool separatorPending_ = false;
    std::vector<std::string> elements_;
};

}  // namespace vm
