/*
 * Builds the one-line view of a run: the status text and percentage come first. Then comes
 * whichever applies first of copy figures with speed and time left, delete counts, or scanned
 * totals. Last comes the current directory, cut from the front to the room that is left.
 */
#include "cli/status_line.h"

#include "base/str_printf.h"
#include "base/string_table.h"
#include "log/log_text_escape.h"
#include "log/log_time_format.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

constexpr double kMiB = 1048576.0;

// Cuts a UTF-8 text to at most `width` code points, keeping its end (the
// deepest directories say most).
std::string KeepTail(const std::string& text, size_t width) {
    const std::u32string_view dots = U"...";
    std::u32string points;
    size_t pos = 0;
    // Decoding to code points first keeps the cut from splitting a UTF-8 sequence; width counts
    // code points, not screen columns.
    while (pos < text.size())
        points += DecodeUtf8(text, pos);
    if (points.size() <= width)
        return text;
    std::u32string cut(dots);
    // Width 10 on a 25-point path keeps its last 7 points after the three dots; a width of 3 or
    // less leaves only the dots.
    cut += points.substr(points.size() - (width > 3 ? width - 3 : 0));
    std::string out;
    for (char32_t c : cut)
        AppendUtf8(out, c);
    return out;
}

}  // namespace

std::string FormatStatusLine(const StatusView& view, const RunStatistics& stats, size_t width) {
    std::string line(LoadText(view.statusTextId));
    line += StrPrintf(" %3d%%", view.percentage);
    if (stats.filesToCopy > 0 || stats.copiedFiles > 0) {
        line += StrPrintf(" | %d/%d files, %.1f/%.1f MiB", stats.copiedFiles, stats.filesToCopy,
                          static_cast<double>(stats.bytesCopiedInclCurrent) / kMiB,
                          static_cast<double>(stats.bytesToCopy) / kMiB);
        // A negative copyStart means copying has not begun; while copyEnd is negative the copy is
        // still running and the elapsed time serves as its end.
        const std::int64_t copyMs =
            stats.copyStart < 0
                ? 0
                : (stats.copyEnd >= 0 ? stats.copyEnd : stats.elapsedMs) - stats.copyStart;
        if (copyMs > 0 && stats.bytesCopiedInclCurrent > 0) {
            const double bytesPerSecond = static_cast<double>(stats.bytesCopiedInclCurrent) *
                                          1000.0 / static_cast<double>(copyMs);
            line += StrPrintf(" | %.1f MiB/s", bytesPerSecond / kMiB);
            if (stats.copyEnd < 0) {
                // Bytes still to process divided by the average speed so far: 500 MiB left at 50
                // MiB/s gives 10 seconds.
                const double left =
                    static_cast<double>(stats.bytesToCopy - stats.bytesProcessedInclCurrent);
                line += " | " + FormatDuration(static_cast<std::int64_t>(left / bytesPerSecond)) +
                        " left";
            }
        }
    } else if (stats.filesToDelete > 0) {
        line += StrPrintf(" | %d/%d deleted", stats.deletedFiles, stats.filesToDelete);
    } else if (stats.totalFiles > 0) {
        line += StrPrintf(" | %d files, %.1f MiB", stats.totalFiles,
                          static_cast<double>(stats.totalBytes) / kMiB);
    }
    if (!view.directory.empty()) {
        // used is the line length in bytes plus the separator, and the directory appears only when
        // more than 10 of the width remain. For example, a 57-byte line at width 120 leaves 60.
        const size_t used = line.size() + 3;
        if (width > used + 10)
            line += " | " + KeepTail(EscapeForLog(view.directory), width - used);
    }
    return line;
}

}  // namespace vm
