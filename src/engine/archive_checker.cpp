/*
 * Decides whether the copy of each source file inside an archive is missing, current or outdated.
 * CheckArchiveFiles builds MemberCompareRules once from the run, then for each entry opens the
 * archive the mapping names, stores the packer on the entry and calls MemberStateOf. MemberStateOf
 * compares time and size first and then checks encryption and rebuild demands, which can only turn
 * the result into outdated.
 */
#include "engine/archive_checker.h"

#include "archive/file_packer.h"
#include "engine/archive_list.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "engine/target_mapping.h"
#include "job/date_time_span.h"

namespace vm {

namespace {

// Zip archives may hold only the old 2-second time of a member, which some
// programs get by cutting an odd second off. Such a member is as old as its
// source, not older.
CDateTime MemberTime(const CDateTime& memberTime, const CDateTime& sourceTime, bool sevenZip) {
    // Example: a source at second 7 and a member at second 6 of the same minute: the member's
    // second is even and one second later equals the source, so the source time is used; 7-Zip
    // archives skip this.
    if (!sevenZip && memberTime.Second() % 2 == 0 &&
        memberTime.Add(CDateTimeSpan(1)).Compare(sourceTime) == 0) {
        return sourceTime;
    }
    return memberTime;
}

}  // namespace

MemberCompareRules MemberCompareRules::FromRun(const RunState& run) {
    const ArchiveSettings settings = ArchiveSettings::FromJob(run.job);
    MemberCompareRules rules;
    rules.compare = CompareRules::FromJob(run.job);
    rules.encrypt = settings.encrypt;
    rules.sevenZip = settings.SevenZip();
    rules.rebuild = run.HasOption(run_options::kRebuildArchives);
    return rules;
}

std::int32_t MemberStateOf(const ENTRY& source, const CFilePacker& packer, std::string_view name,
                           const MemberCompareRules& rules) {
    const std::ptrdiff_t index = packer.FindEntry(name);
    if (index == CFilePacker::kNotFound)
        return target_state::kMissing;
    const auto at = static_cast<size_t>(index);
    const CDateTime memberTime = MemberTime(packer.GetEntryTime(at), source.Time, rules.sevenZip);
    const std::int32_t state = CompareWithCopy(
        source, memberTime, static_cast<std::int64_t>(packer.GetEntrySize(at)), rules.compare);
    if (state == target_state::kOutdated)
        return state;
    const bool encrypted = packer.IsEntryEncrypted(at);
    // An unencrypted empty member of a 7-Zip archive is accepted even when encryption is wanted;
    // any other member's encryption must match the setting.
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
