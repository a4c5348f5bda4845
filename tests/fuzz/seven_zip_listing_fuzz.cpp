#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "archive/seven_zip_output.h"
#include "archive/seven_zip_progress.h"

// Feeds arbitrary program output to the listing, failure and progress
// parsers. Checks that every failure has a code, that percentages stay in
// range, and that the progress parser reports the same whether the stream
// arrives whole or byte by byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const vm::SevenZipListing listing = vm::ParseSevenZipListing(text);
    if (listing.files.size() > size)
        __builtin_trap();

    for (const vm::ArchiveFailureInfo& failure : vm::ParseSevenZipFailures(text, "/base/")) {
        if (failure.code <= 0 || failure.path.empty())
            __builtin_trap();
    }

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
