#pragma once

#include <string>

#include "actions/placeholders.h"
#include "engine/run_phases.h"
#include "engine/source_scanner.h"
#include "engine/target_resolver.h"

namespace vm {

class CSettings;

// The run's values for placeholders in its texts: the program's values with
// the job and the run as they stand now (the log file is not known yet).
PlaceholderValues RunPlaceholderValues(const RunState& run, const PlaceholderValues& program);

// Resolves the run's target into TargetRoot and CommonDirectory, with the
// run's placeholders expanded in the job's target texts. Returns 0 or the
// result code 2 to 7. `environment.expand` is ignored.
int ResolveRunTarget(RunState& run, const TargetEnvironment& environment,
                     const PlaceholderValues& program);
// Scans the run's sources (status 220 is posted by the caller).
void ScanRunSources(RunState& run, const ScanSettings& settings);
// After a run that ended with result 0 or 1: remembers in `memoryFile`
// (CTargetDriveMemory) the drive the run's target is on.
void RememberTargetDrive(const RunState& run, const std::string& memoryFile);

// The target resolution and the source scan as phases of a run; a full set
// of phases derives from it or calls the two functions above.
class CScanPhases : public RunPhases {
public:
    // Everything from the application settings and the running program.
    explicit CScanPhases(const CSettings& settings);
    CScanPhases(const ScanSettings& scanSettings, TargetEnvironment environment,
                PlaceholderValues program);

    int ResolveTarget(RunState& run) override;
    void ScanSources(RunState& run) override;
    // Remembers the drive of a target that served a run (RememberTargetDrive).
    void ReleaseTarget(RunState& run) override;

private:
    ScanSettings scanSettings_;
    TargetEnvironment environment_;
    PlaceholderValues program_;
};

}  // namespace vm
