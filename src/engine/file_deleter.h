#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/directory_cursor.h"
#include "engine/file_array.h"
#include "engine/target_mapping.h"
#include "platform/path_style.h"

namespace vm {

class RunState;

// Marks a DeleteList entry of an archive member (one with a packer) in its
// packer; the compressed job's own step deletes the marked members later.
using ArchiveMemberMarker = std::function<void(const ENTRY&)>;

// Deletes one file of the target. A write-protected file is refused with
// the access-denied error unless `force` is set; then its write protection
// is lifted and the deletion tried once more, and that attempt's result
// counts. Returns 0 or the system error code.
int DeleteTargetFile(const std::string& path, bool force);
// Removes one empty directory of the target, with the same second attempt.
int RemoveTargetDirectory(const std::string& path, bool force);

// Deletes what the target scan listed and the confirmation kept: the
// DeleteList deepest first, then the DirDeleteList deepest first. Every
// entry gets its result; DeletedFiles, DeletedBytes and the delete progress
// are counted, and a file that cannot be deleted makes the run's result
// "errors". Only paths inside the target root are touched, and never
// through a symbolic link.
class CFileDeleter {
public:
    explicit CFileDeleter(RunState& run, PathStyle style = PathStyle::Native(),
                          ArchiveMemberMarker markMember = {});

    void Delete();

private:
    void CountDeleteList();
    void DeleteListedFiles();
    void RemoveListedDirectories();
    // 0 when `path` lies inside the target root and every directory between
    // the root and it is a real directory (no symbolic link), with its
    // directory then open in cursor_; else the error code that the entry
    // gets.
    int CheckTargetPath(const std::string& path);
    // Whether the source of a copy listed as missing is there again, as a
    // file: the list was made before the copy phase and the confirmation,
    // and a copy is deleted only while its source is still gone.
    bool SourceReappeared(const ENTRY& entry) const;
    void ReportFileProcessed();
    // Waits while paused; true when the run must stop.
    bool MustStop() const;

    RunState& run_;
    PathStyle style_;
    ArchiveMemberMarker markMember_;
    CTargetMapping mapping_;
    // The directory of the entry being deleted, held open.
    CDirectoryCursor cursor_;
    std::string checkedDirectory_;  // last directory CheckTargetPath found sound
    int lastPercentage_ = 0;
};

// The deletion step of a run's cleanup. (Status 224 is posted by the
// caller, and progress 100 after it.) A compressed job passes how its
// archive members are marked.
void DeleteFiles(RunState& run, const ArchiveMemberMarker& markMember = {});

}  // namespace vm
