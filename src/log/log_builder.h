#pragma once

#include <string>
#include <vector>

namespace vm {

class RunState;

// The text of a run's log in the job's format (LogFormat) with the parts the
// job asks for (LogContent: summary, errors, actions): one element per line,
// one element per file entry (its lines joined by CR LF). Reads the run's
// counters, operation bits, result code and lists as they stand.
std::vector<std::string> BuildRunLog(const RunState& run);

}  // namespace vm
