/*
 * Turns the archive engine's progress reports into the run's statistics, posted percentage and
 * current directory; each report also holds the archive program while the run is paused and stops
 * it once the run is stopped.
 */
#include "engine/archive/archive_progress.h"

#include "engine/file_name.h"
#include "engine/run_state.h"

namespace vm {

bool CArchiveProgress::operator()(const ArchiveProgressInfo& info) {
    if (info.kind == ArchiveProgressInfo::kPercent)
        OnPercent(info.percent);
    else if (info.kind == ArchiveProgressInfo::kFileName)
        OnFileName(info.fileName);
    run_.WaitWhilePaused();
    return run_.IsStopped();
}

void CArchiveProgress::OnPercent(int percent) {
    const int overall = run_.UpdateStatistics([percent](RunStatistics& s) {
        // Only between copy start and copy end does a percentage count toward the bytes and the
        // run's percentage.
        const bool packing = s.copyStart >= 0 && s.copyEnd < 0;
        if (!packing)
            return -1;
        // At 40 percent of a 1000-byte archive with a share of 20, done is 400 and, after 30
        // posted, overall is 30 + 8 = 38.
        const std::int64_t done = percent * s.currentFileSize / 100;
        s.bytesCopiedInclCurrent = s.copiedBytes + done;
        s.bytesProcessedInclCurrent = s.processedBytes + done;
        return s.lastPostedPercentage + percent * s.currentFileShare / 100;
    });
    // Equal percentages from successive reports are posted once.
    if (overall < 0 || overall == lastPosted_)
        return;
    lastPosted_ = overall;
    run_.PostProgress(overall);
}

void CArchiveProgress::OnFileName(const std::string& name) {
    const CFileName path(run_.currentArchiveBasePath + name);
    run_.UpdateCurrentDirectory(path.RootAndDirectory());
}

void InstallArchiveProgress(CArchiveEngine& engine, RunState& run) {
    engine.SetCallback(CArchiveProgress(run));
}

}  // namespace vm
