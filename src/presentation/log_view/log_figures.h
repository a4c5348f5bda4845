#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vm {

// The key figures of one run as the log view shows them, read back from the
// start of its log file in either form.
class CLogFigures {
public:
    // Result, total files, to copy, copied, backup errors, access errors,
    // to delete, deleted, cleanup errors.
    static constexpr int kCount = 9;
    // More than this many characters of a log are never needed: the
    // summary comes first.
    static constexpr size_t kHeadLength = 1023;
    // The text of a figure that the log does not hold.
    static constexpr std::string_view kMissing = "-";

    using Cells = std::array<std::string, kCount>;

    // The first lines of a log file, joined by CR LF, up to the first line
    // that brings them beyond kHeadLength characters. False when the file
    // cannot be opened.
    static bool ReadHead(const std::string& path, std::string& head);

    // The figures of a log's text: each found by its label of the
    // human-readable form (in the program's language), else by its key of
    // the machine-readable form, as the number that follows it. The result
    // code shows as it is; the counts show "-" when negative (a phase that
    // did not complete), and every figure shows "-" when the log lacks it.
    static Cells FromText(std::string_view text);
};

}  // namespace vm
