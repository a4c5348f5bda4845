#pragma once

#include <string>

#include "engine/archive/archive_engine.h"

namespace vm {

class RunState;

// The archive engine's progress callback for a run. While the copy phase
// packs an archive, a percentage of the command moves the run's percentage
// on by the archive's share of BytesToCopy and counts the part of the
// archive's bytes done; a member name becomes the current directory (the
// archive base path followed by the name). Outside the copy phase (member
// deletion) only the directory is shown, as the cleanup counts its own
// progress. Every report first waits while the run is paused, which holds
// the archive program, and answers "stop" once the run is stopped.
class CArchiveProgress {
public:
    explicit CArchiveProgress(RunState& run) : run_(run) {}

    bool operator()(const ArchiveProgressInfo& info);

private:
    void OnPercent(int percent);
    void OnFileName(const std::string& name);

    RunState& run_;
    int lastPosted_ = -1;  // the percentage this callback posted last
};

// Installs the progress callback of the run in the engine.
void InstallArchiveProgress(CArchiveEngine& engine, RunState& run);

}  // namespace vm
