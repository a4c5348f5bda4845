#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_id.h"
#include "engine/directory_cursor.h"
#include "engine/target_mapping.h"
#include "platform/directory_stack.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {

class RunState;

// Source states of the cleanup entries (DeleteList, DirDeleteList), written
// to the logs as SourceState.
namespace source_state {
inline constexpr std::int32_t kExists = 0;          // "Source file exists"
inline constexpr std::int32_t kMissing = 1;         // "Source file does not exist"
inline constexpr std::int32_t kNotInBackupSet = 2;  // "Source file not in backup set"
}  // namespace source_state

// The string-table number of a source state's text; 0 for another value.
TextId SourceStateTextId(std::int32_t state);

// The parts of the target a cleanup must not touch, whatever the job says:
// the copies of sources that are not there to compare with. Each area is a
// target path; everything at or below it is left alone.
class CProtectedTargets {
public:
    explicit CProtectedTargets(PathStyle style = PathStyle::Native());

    // `path` and everything below it. A path without a trailing separator
    // may name a file or a directory; both are covered.
    void Add(std::string path);
    // True when `path` lies at or below an area.
    bool Covers(std::string_view path) const;
    // True when an area lies strictly below the directory `dir` (a path
    // ending in the separator).
    bool HasAreaBelow(std::string_view dir) const;
    bool Empty() const { return areas_.empty(); }

    // Why the areas are left alone, one line each, for the log.
    void AddNote(std::string note) { notes_.push_back(std::move(note)); }
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    bool Holds(std::string_view path) const;

    PathStyle style_;
    std::vector<std::string> areas_;  // sorted by the path comparison
    std::vector<std::string> notes_;
};

// The areas of the run's target that stay untouched, each with a note: the
// copy of every include directory that is missing (a dangling link, a drive
// that is not attached), the copy of every directory of the sources that is
// the mount point of a drive that is not mounted (what lies there now is
// not the drive's content), and the copy of every path the source scan
// could not read (an unreadable directory is not an empty one). An
// ordinary directory that the user emptied is no such area.
CProtectedTargets ProtectedTargetsOf(const RunState& run, const CTargetMapping& mapping);

// Tells the files of the target that are no copies of anything and that
// the cleanup leaves alone whatever the job says, such as the log files
// written into the target. Receives the directory (ending in the separator)
// and the file's name.
using TargetFileKeeper = std::function<bool(std::string_view directory, std::string_view name)>;

// Fills the run's DeleteList and DirDeleteList with the copies in the
// target that no longer belong to the job, and counts FilesToDelete and
// BytesToDelete. Symbolic links in the target are never followed; nothing
// outside the target root is looked at. Files that `keep` accepts are never
// listed, nor are the directories that hold them.
class CTargetScanner {
public:
    CTargetScanner(RunState& run, const CTargetMapping& mapping, TargetFileKeeper keep = {});

    // Scans every starting point of the job's cleanup mode in include-list
    // order. Waits while paused and leaves when stopped.
    void Scan();

private:
    // The directories the scan begins at, without those that lie inside
    // another one.
    std::vector<std::string> StartingPoints() const;
    // Opens a directory below the target root one level at a time, never
    // through a symbolic link.
    int OpenBelowTargetRoot(const std::string& dir, CDirectoryHandle& handle) const;
    // An entry of a target directory as its listing tells it. Directory
    // names carry their separator, so that the entries sort as the paths
    // they lead to.
    struct ListedEntry {
        std::string name;
        EntryType type = EntryType::kOther;
    };
    // One directory of the walk: its listing, how far it was handled, and
    // whether something in it stays whatever the job says.
    struct Frame {
        std::vector<ListedEntry> entries;
        std::vector<const ListedEntry*> order;
        std::size_t next = 0;
        std::size_t pathSize = 0;    // its path is path_ cut to this
        std::size_t sourceSize = 0;  // its source is source_ cut to this
        bool holdsKept = false;
    };

    // Scans the target directory `dir`, held open by `handle`, and the tree
    // below it, without recursion. True when something below `dir` stays
    // whatever the job says, so that `dir` must stay too.
    bool ScanDirectory(CDirectoryHandle handle, const std::string& dir);
    // Starts a frame for the directory path_, the top of the directory
    // stack: maps it to its source and lists it. False when nothing below
    // it is examined (no source, or the source's drive does not answer).
    bool PushFrame();
    // Lists a directory, in path order.
    void ListSorted(const CDirectoryHandle& handle, Frame& frame) const;
    void DecideDirectory(const std::string& dir, const std::string& source);
    // `source` is the source directory of `dir`, which `handle` holds open.
    void DecideFile(const CDirectoryHandle& handle, const std::string& dir,
                    const std::string& source, std::string_view name);
    // Whether the source directory of the target directory `dir` holds
    // something of the job.
    bool DirectoryBelongsToJob(const std::string& dir, const std::string& source) const;
    // Whether the target file `path` is one this run writes: the copy of a
    // file of the backup set, or in compressed jobs one of the run's
    // archives.
    bool FileBelongsToRun(const std::string& path, const std::string& source);
    // The source state of a copy (of the type `copyType`) whose source is not
    // part of the run, or nothing when the copy stays. A source name that now
    // holds the other kind of entry, a directory where the file was or the
    // reverse, counts as missing: its copy would otherwise keep the new copy
    // from being written, in every run.
    std::optional<std::int32_t> StateOfSource(const std::string& source, EntryType copyType) const;
    // Queries a source path as QueryFileInfo does.
    int QuerySource(const std::string& source, FileInfo& info) const;
    // Whether a source of `sourceType` is another kind of entry than a copy
    // of `copyType`.
    bool IsOtherKind(const std::string& source, EntryType sourceType, EntryType copyType) const;
    // Whether the source directory `dir` is an include directory or lies
    // above one.
    bool LeadsToInclude(const std::string& dir) const;
    // Whether the drive of a source path answers.
    bool SourceDriveAnswers(const std::string& source) const;
    void AddFile(std::string path, const FileInfo& info, std::int32_t state);
    // Waits while paused; true when the run must stop.
    bool MustStop() const;

    RunState& run_;
    const CTargetMapping& mapping_;
    PathStyle style_;
    CProtectedTargets protected_;
    TargetFileKeeper keep_;
    // Where the walk through the backup set stands: the target is scanned
    // in path order, and so are the sources of its copies looked up.
    std::ptrdiff_t backupSetHint_ = 0;
    // The walk: the directories from the starting point down to the one
    // being listed, its path and its source, and a frame for each of them
    // (frames_[0, depth_); deeper ones keep their room for reuse).
    CDirectoryStack stack_;
    std::string path_;
    std::string source_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    // The source directory QuerySource last looked in, held open.
    mutable CDirectoryCursor sourceCursor_;
    // The path of the file DecideFile looks at and of its source, kept to
    // reuse their room.
    std::string filePath_;
    std::string fileSource_;
};

// The target scan of a run. (Status 221 and progress 0 are posted by the
// caller, which also sets cleanup-scan-complete.)
void ScanTarget(RunState& run, const CTargetMapping& mapping, const TargetFileKeeper& keep = {});

}  // namespace vm
