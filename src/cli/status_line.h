#pragma once

#include <string>

#include "engine/run_state.h"

namespace vm {

// What the console shows of a run in progress.
struct StatusView {
    TextId statusTextId{};  // the last status text
    int percentage = 0;     // the last progress
    std::string directory;
};

// One line: current action, percentage, files and MiB copied of the total,
// speed and remaining time, current directory (cut to `width` characters).
std::string FormatStatusLine(const StatusView& view, const RunStatistics& stats, size_t width);

}  // namespace vm
