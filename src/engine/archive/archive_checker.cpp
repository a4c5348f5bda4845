/*
 * Judges each source file against its member in the archive that holds it. OpenArchive opens and
 * lists that archive, the entry keeps a pointer to its packer, and the member's time and size are
 * compared as for a plain copy. A member that passes is still outdated when its encryption is
 * wrong, a rebuild was asked for, or its packer needs one. The rules for all of this are read from
 * the job once per run.
 */
#include "engine/archive/archive_checker.h"

#include "engine/archive/archive_list.h"
#include "engine/archive/file_packer.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"

namespace vm {

namespace {

// A member's time as the archive keeps it. A Zip member listed in whole
// seconds may hold only the old 2-second DOS time, which some programs get
// by cutting an odd second off: it is as old as its source within that step.
CopyTime MemberTime(const CFilePacker& packer, size_t at, bool sevenZip) {
    CopyTime time;
    time.time = packer.GetEntryTime(at);
    time.ticks = packer.GetEntryTimeTicks(at);
    time.step = packer.GetEntryTimeStep(at);
    // Any Zip step of a second or more becomes two seconds; a 7z step is kept as listed.
    if (!sevenZip && time.step >= kTicksPerSecond)
        time.step = 2 * kTicksPerSecond;
    return time;
}

}  // namespace

MemberCompareRules MemberCompareRules::FromRun(const RunState& run) {
    const ArchiveSettings settings = ArchiveSettings::FromJob(run.job);
    MemberCompareRules rules;
    rules.compare = CompareRules::FromJob(run.job);
    rules.encrypt = settings.encrypt;
    rules.sevenZip = settings.SevenZip();
    rules.rebuild = run.HasOption(RunOptions::kRebuildArchives);
    return rules;
}

std::int32_t MemberStateOf(const ENTRY& source, const CFilePacker& packer, std::string_view name,
                           const MemberCompareRules& rules) {
    const std::ptrdiff_t index = packer.FindEntry(name);
    if (index == CFilePacker::kNotFound)
        return target_state::kMissing;
    const auto at = static_cast<size_t>(index);
    const std::int32_t state =
        CompareWithCopy(source, MemberTime(packer, at, rules.sevenZip),
                        static_cast<std::int64_t>(packer.GetEntrySize(at)), rules.compare);
    // An outdated member is rewritten anyway, so encryption and rebuild need no look.
    if (state == target_state::kOutdated)
        return state;
    const bool encrypted = packer.IsEntryEncrypted(at);
    // With encryption wanted, a plain member of zero bytes passes in a 7z archive but leaves a Zip
    // member outdated.
    const bool encryptionAcceptable = encrypted == rules.encrypt || (rules.sevenZip && !encrypted &&
                                                                     packer.GetEntrySize(at) == 0);
    if (!encryptionAcceptable || rules.rebuild || packer.NeedsRebuild())
        return target_state::kOutdated;
    return state;
}

void CheckArchiveFiles(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine) {
    const MemberCompareRules rules = MemberCompareRules::FromRun(run);
    CheckFiles(run, mapping, [&](ENTRY& entry, const CFileName& source) {
        CFilePacker& packer = OpenArchive(run, mapping, engine, source);
        entry.Packer = &packer;
        return MemberStateOf(entry, packer, MemberNameIn(packer, entry.Path), rules);
    });
}

}  // namespace vm
