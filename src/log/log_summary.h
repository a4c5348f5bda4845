#pragma once

namespace vm {

class CLogLines;
class RunState;
struct RunStatistics;

// The summary part of a run's log: the job summary, then the backup summary
// when the backup part of the run remains and the cleanup summary when the
// cleanup part remains.
void AppendSummary(CLogLines& out, const RunState& run, const RunStatistics& statistics);

}  // namespace vm
