#pragma once

#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "engine/archive/archive_engine.h"

namespace vm {

// What a technical listing (7-Zip's "l -slt") tells about one archive.
struct SevenZipListing {
    std::vector<ArchiveFileInfo> files;  // in the order 7-Zip lists them
    // 7-Zip had to ask for the password before it could read the member
    // list: the archive's headers are encrypted.
    bool headersEncrypted = false;
};

// Reads the listing from 7-Zip's standard output (errors on the same
// stream). Nothing in the output makes it fail; lines it does not know are
// skipped.
SevenZipListing ParseSevenZipListing(std::string_view output);

// Reads the per-file failures from 7-Zip's output (errors on the same
// stream): a line "WARNING: <message>" or "ERROR: <message>", the file name
// on the next line, then an empty line. The code is the errno the message
// names, else EIO. The name is joined to `currentDirectory` unless either is
// empty or the name is absolute.
std::vector<ArchiveFailureInfo> ParseSevenZipFailures(std::string_view output,
                                                      std::string_view currentDirectory);

// Reads "YYYY-MM-DD HH:MM:SS" with an optional fraction of the second, which
// is dropped. False, and `time` unchanged, for anything else.
bool ParseSevenZipTime(std::string_view text, CDateTime& time);
// The same, with the fraction as 100-ns ticks and the step of its last
// digit in ticks (a whole second without a fraction); digits beyond the
// seventh are dropped. False, and nothing changed, for anything else.
bool ParseSevenZipTime(std::string_view text, CDateTime& time, std::int64_t& ticks,
                       std::int64_t& step);

}  // namespace vm
