#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/folder_array.h"
#include "job/filter_selection.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {

class CSettings;
class RunState;

// The application settings that decide which directories a scan enters.
struct ScanSettings {
    bool showHiddenDir = true;
    bool showSystemDir = true;
    bool showReparsePoints = false;

    static ScanSettings FromSettings(const CSettings& settings);
};

// Scans the include directories of a run's job into its BackupSet,
// FolderList and AccessErrorList, keeping the total counters and the current
// directory up to date.
//
// Each directory is listed once through a descriptor held open while its
// sub-directories are walked, and every entry is queried relative to it.
// Symbolic links met inside a tree are never followed; an include directory
// that is itself a link is scanned through it. Another file system mounted inside a tree counts
// as a reparse point too (as a volume mounted into a folder does on
// Windows), and pseudo file systems such as /proc are never entered.
// Directories that cannot be read land in AccessErrorList with their error
// code, and the scan goes on.
class CSourceScanner {
public:
    CSourceScanner(RunState& run, const ScanSettings& settings,
                   PathStyle style = PathStyle::Native());

    // Scans every include directory in list order. Sets source-scan-complete
    // when not stopped and the result "errors" when a directory could not
    // be read.
    void Scan();

private:
    void ScanIncludeDirectory(const std::string& dir);
    void RecordAncestors(const std::string& dir);
    void ScanSubdirectory(const CDirectoryHandle& parent, const DirEntry& entry,
                          const std::string& dir, const FilterLists& parentLists);
    // Lists `dir` through its open handle and handles every entry.
    void ScanListing(const CDirectoryHandle& handle, const std::string& dir,
                     const FilterLists& lists);
    // The entries of a listing to look at into `entries`, and into `order`
    // the same entries so sorted that the paths they lead to come in path
    // order (directory names carry their separator).
    int ReadListing(const CDirectoryHandle& handle, std::vector<DirEntry>& entries,
                    std::vector<const DirEntry*>& order) const;
    void AddFileIfSelected(const std::string& dir, const DirEntry& entry, const FilterLists& lists);
    // Adds the files counted since the last call to the total counters.
    void CountAddedFiles();

    bool IsExcluded(std::string_view dir) const;
    // Whether a sub-directory is left out because a file system is mounted
    // on it.
    bool IsSkippedMountPoint(const std::string& dir) const;
    bool IsSkippedByAttributes(std::uint32_t attributes) const;
    // Waits while paused; true when the run must stop.
    bool MustStop() const;
    void RecordFolder(CFolderInfo folder);
    void RecordAccessError(std::string path, int error);

    RunState& run_;
    ScanSettings settings_;
    PathStyle style_;
    CFilterSelection selection_;
    // Mount point (with trailing separator) -> whether it is a drive.
    std::unordered_map<std::string, bool> mountPoints_;
    // Files added but not yet counted: the counters take the files of a
    // listing at once rather than the lock once per file.
    std::int32_t addedFiles_ = 0;
    std::int64_t addedBytes_ = 0;
};

}  // namespace vm
