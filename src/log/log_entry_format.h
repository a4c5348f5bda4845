#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/target_mapping.h"
#include "log/log_lines.h"

namespace vm {

class CFilePacker;
class RunState;
struct ENTRY;

// The lines of the three kinds of file entries in a run's log: source access
// errors, backup entries and cleanup entries.
class CLogEntryFormat {
public:
    explicit CLogEntryFormat(const RunState& run);

    // Source directory and access result.
    std::vector<LogEntryLine> AccessError(const ENTRY& entry) const;
    // Source, target (the archive for an archive member), target state and
    // backup result.
    std::vector<LogEntryLine> BackupEntry(const ENTRY& entry) const;
    // Source (empty when the target does not map back), target (the archive
    // for an archive member), source state and cleanup result.
    std::vector<LogEntryLine> CleanupEntry(const ENTRY& entry) const;

private:
    // The archive file of an archive member, or empty.
    std::string ArchiveOf(const ENTRY& entry) const;

    CTargetMapping mapping_;
    std::unordered_map<const CFilePacker*, std::string> archivePaths_;
};

}  // namespace vm
