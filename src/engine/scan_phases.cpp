/*
 * Fills a run's target fields and backup lists, and after the run records which drive its target
 * was on. RunPlaceholderValues merges the job's and the run's current values into the program's
 * values, and ResolveRunTarget uses them to expand the job's target texts before CTargetResolver
 * runs. CScanPhases keeps the scan settings, target environment and program values from
 * construction and hands them to the free functions. ResolveTarget must come before ReleaseTarget,
 * since RememberTargetDrive reads the targetRoot that resolution writes.
 */
#include "engine/scan_phases.h"

#include <utility>

#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/target_drive_memory.h"
#include "platform/home_directory.h"
#include "platform/program_paths.h"
#include "settings/settings.h"

namespace vm {

PlaceholderValues RunPlaceholderValues(const RunState& run, const PlaceholderValues& program) {
    PlaceholderValues values = program;
    values.jobPath = run.job.jobPath;
    values.jobDescription = run.job.description;
    // Statistics() returns a copy taken under the lock, so the start and end times come from one
    // consistent snapshot.
    const RunStatistics statistics = run.Statistics();
    values.startTime = statistics.startTime;
    values.endTime = statistics.endTime;
    values.runOperation = Bits(run.runOperation.load());
    values.resultCode = run.resultCode;
    return values;
}

int ResolveRunTarget(RunState& run, const TargetEnvironment& environment,
                     const PlaceholderValues& program) {
    TargetEnvironment env = environment;
    const PlaceholderValues values = RunPlaceholderValues(run, program);
    // Whatever expand the caller passed is replaced; the lambda holds `values` by reference, which
    // stays valid because Resolve runs before this function returns.
    env.expand = [&values](std::string_view text) { return Expand(text, values); };

    ResolvedTarget target = CTargetResolver(std::move(env)).Resolve(run.job);
    run.targetRoot = std::move(target.targetRoot);
    run.targetIdentity = target.identity;
    run.commonDirectory = CFileName(std::move(target.commonDirectory), environment.style);
    run.resultMessage = std::move(target.message);
    run.targetDriveMissing = target.driveMissing;
    // An empty note adds nothing, so a target without remarks leaves the log's notes unchanged.
    if (!target.note.empty())
        run.AddLogNote(std::move(target.note));
    return target.resultCode;
}

void ScanRunSources(RunState& run, const ScanSettings& settings) {
    CSourceScanner(run, settings).Scan();
}

void RememberTargetDrive(const RunState& run, const std::string& memoryFile) {
    const int result = run.resultCode.load();
    // An empty file name turns remembering off, and only results 0 and 1 count; for example,
    // result 3 (target drive missing) keeps the old memory.
    if (memoryFile.empty() || (result != kResultNoError && result != kResultErrors))
        return;
    VolumeIdentity drive;
    // If the volume identity cannot be read, the memory is left as it was.
    if (ReadVolumeIdentity(run.targetRoot, drive))
        CTargetDriveMemory(memoryFile).Remember(run.job.jobPath, drive);
}

namespace {

TargetEnvironment ProgramEnvironment(const CSettings& settings) {
    TargetEnvironment environment;
    environment.programPath = ProgramPath();
    environment.drivesToIgnore = settings.DrivesToIgnore();
    environment.homeDirectory = HomeDirectory();
    // The drive memory is kept in a file beside the settings file.
    environment.driveMemoryFile = CTargetDriveMemory::FileBeside(settings.Path());
    return environment;
}

}  // namespace

CScanPhases::CScanPhases(const CSettings& settings)
    : CScanPhases(ScanSettings::FromSettings(settings), ProgramEnvironment(settings),
                  ProgramPlaceholderValues()) {}

CScanPhases::CScanPhases(const ScanSettings& scanSettings, TargetEnvironment environment,
                         PlaceholderValues program)
    : scanSettings_(scanSettings),
      environment_(std::move(environment)),
      program_(std::move(program)) {}

int CScanPhases::ResolveTarget(RunState& run) {
    return ResolveRunTarget(run, environment_, program_);
}

void CScanPhases::ScanSources(RunState& run) {
    ScanRunSources(run, scanSettings_);
}

void CScanPhases::ReleaseTarget(RunState& run) {
    RememberTargetDrive(run, environment_.driveMemoryFile);
}

}  // namespace vm
