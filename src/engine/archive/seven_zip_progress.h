#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/archive/archive_engine.h"

namespace vm {

// Turns 7-Zip's progress stream into progress reports.
//
// 7-Zip keeps redrawing one status line: it writes the status, then
// backspaces, blanks and backspaces again to erase it. A status starts with
// the percentage, optionally followed by the number of files done, an
// operation sign and the name of the file in work ("  42% 3 + dir/file.txt").
// Names too long for the line come shortened by 7-Zip itself.
class CSevenZipProgressParser {
public:
    // Reads the next bytes of the stream, split anywhere, and appends a report
    // for each change of the percentage and of the file name.
    void Feed(std::string_view bytes, std::vector<ArchiveProgressInfo>& reports);

private:
    void ParseStatus(std::string_view status, std::vector<ArchiveProgressInfo>& reports);

    std::string pending_;  // the status being written
    int lastPercent_ = -1;
    std::string lastName_;
};

}  // namespace vm
