#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/archive/seven_zip_progress.h"

// Feeds an arbitrary progress stream to the progress parser, once whole and
// once split after every byte. Percentages must stay in range, and both
// ways must give the same reports: a pipe may cut the stream anywhere.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    vm::CSevenZipProgressParser whole;
    vm::CSevenZipProgressParser pieces;
    std::vector<vm::ArchiveProgressInfo> wholeReports;
    std::vector<vm::ArchiveProgressInfo> pieceReports;
    whole.Feed(text, wholeReports);
    for (size_t i = 0; i < text.size(); ++i)
        pieces.Feed(text.substr(i, 1), pieceReports);
    if (wholeReports.size() != pieceReports.size())
        __builtin_trap();
    for (size_t i = 0; i < wholeReports.size(); ++i) {
        const vm::ArchiveProgressInfo& report = wholeReports[i];
        if (report.percent < 0 || report.percent > 100 || report.kind != pieceReports[i].kind ||
            report.percent != pieceReports[i].percent ||
            report.fileName != pieceReports[i].fileName) {
            __builtin_trap();
        }
    }
    return 0;
}
