#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/folder_array.h"
#include "job/filter_selection.h"
#include "platform/directory_stack.h"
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
// Each directory is listed once through a descriptor, and every entry is
// queried relative to it. The walk keeps the directories it is in on a
// stack of its own rather than recursing, so trees of any depth are
// scanned; only the deepest of them keep their descriptors open.
// Symbolic links met inside a tree are never followed: they are backed up
// as links. Devices, FIFOs and sockets are not backed up; each one the
// filters select is named in a note of the log. An include directory that is itself a link is
// scanned through it. Another file system mounted inside a tree counts as a reparse point too (as a
// volume mounted into a folder does on Windows), and pseudo file systems such as /proc are never
// entered. Directories that cannot be read land in AccessErrorList with their error code, and the
// scan goes on.
class CSourceScanner {
public:
    CSourceScanner(RunState& run, const ScanSettings& settings,
                   PathStyle style = PathStyle::Native());

    // Scans every include directory in list order. Sets source-scan-complete
    // when not stopped and the result "errors" when a directory could not
    // be read.
    void Scan();

private:
    // One directory of the walk: its listing and how far it was handled.
    struct Frame {
        std::vector<DirEntry> entries;
        std::vector<const DirEntry*> order;
        std::size_t next = 0;      // the next entry of `order` to handle
        std::size_t pathSize = 0;  // the directory's path is path_ cut to this
        FilterLists lists;
    };

    void ScanIncludeDirectory(const std::string& dir);
    void RecordAncestors(const std::string& dir);
    // Walks the tree below the include directory `dir`, held open by
    // `handle`, without recursion: the frames and the directory stack hold
    // the directories being walked, however deep the tree.
    void ScanTree(CDirectoryHandle handle, const std::string& dir, const FilterLists& lists);
    // Enters the sub-directory `entry` of the deepest directory of the walk
    // (whose path is path_): records it and lists it as a new frame, unless
    // it is left out.
    void EnterSubdirectory(const DirEntry& entry, const FilterLists& parentLists);
    // Lists the directory path_, opened as the top of the directory stack,
    // into a new frame.
    void PushFrame(const FilterLists& lists);
    void PopFrame();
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
    // The length of the longest path with a filter choice of its own.
    std::size_t longestDirFilter_ = 0;
    // The walk: the directories from the include directory down to the one
    // being listed, the path of that one, and a frame for each of them
    // (frames_[0, depth_); deeper ones keep their room for reuse).
    CDirectoryStack stack_;
    std::string path_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    // Files added but not yet counted: the counters take the files of a
    // listing at once rather than the lock once per file.
    std::int32_t addedFiles_ = 0;
    std::int64_t addedBytes_ = 0;
};

}  // namespace vm
