#pragma once

#include <cstdint>
#include <string_view>

#include "engine/file_array.h"
#include "engine/file_checker.h"

namespace vm {

class CArchiveEngine;
class CFilePacker;
class CTargetMapping;
class RunState;
struct ArchiveSettings;

// The job's rules for comparing a source file with its archive member.
struct MemberCompareRules {
    CompareRules compare;
    bool encrypt = false;   // members are to be encrypted (ArchiveSettings::encrypt)
    bool sevenZip = false;  // else Zip
    bool rebuild = false;   // "Rebuild all archives": every member is outdated

    static MemberCompareRules FromRun(const RunState& run);
};

// The target state of a source file whose member in `packer` is `name`:
// "File does not exist" without such a member; "File is outdated" when the
// member is older, when it is not encrypted as the job wants (an empty 7z
// member is acceptable unencrypted, as 7-Zip does not encrypt empty files),
// when all archives are rebuilt or when the archive does not open with the
// job's password (CFilePacker::NeedsRebuild); otherwise the state by time
// and size as for plain copies.
std::int32_t MemberStateOf(const ENTRY& source, const CFilePacker& packer, std::string_view name,
                           const MemberCompareRules& rules);

// The check phase of a compressed job: every BackupSet entry is compared
// with its archive member and gets its archive's packer; archives are
// opened and listed on first use. (Status 222 is posted by the caller.)
void CheckArchiveFiles(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine);

}  // namespace vm
