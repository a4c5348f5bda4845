#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/path_style.h"

namespace vm {

class CSortedStringArray;

// What a target check found wrong: a run result code and the message that
// names the directories concerned.
struct TargetProblem {
    int resultCode = 0;
    std::string message;  // for the user, may span lines
    std::string note;     // the same in one line, for the log
};

// A directory the source scan must leave out because the run writes there:
// `path` as the scan meets it below `include`.
struct ScanExclusion {
    std::string path;
    std::string include;
};

// The rules that keep a run from writing or deleting where backup copies
// do not belong. Every test is decided on the directories themselves
// (device and inode) and on where their file system stores them, so
// symbolic links, bind mounts, "..", doubled and trailing separators
// cannot defeat it.
class CTargetSafety {
public:
    // `homeDirectory`: the user's home directory, empty when unknown.
    explicit CTargetSafety(std::string homeDirectory, PathStyle style = PathStyle::Native());

    // Code 10 when the job names no include directory, one that is not a
    // full path, or a path (include, exclude or `targetRoot`) with a NUL
    // character.
    std::optional<TargetProblem> CheckPaths(const CSortedStringArray& includes,
                                            const CSortedStringArray& excludes,
                                            const std::string& targetRoot) const;

    // Code 9 for the file system root, the home directory or one of its
    // parents, and the system's own directories (the directories of
    // programs, libraries, configuration and the kernel with everything
    // below them, and the shared roots of variable data, temporary files,
    // mounts and home directories themselves). A target that does not exist
    // yet is judged by the directory it would be created in.
    std::optional<TargetProblem> CheckAllowed(const std::string& targetRoot) const;

    // Code 8 when the (existing) target root is an include directory or
    // contains one: a backup there writes over the originals, and a cleanup
    // deletes them. Also when the target lies inside an include directory
    // in a way the scan cannot leave out (only through a mount of part of
    // the include directory's file system, for one), and when a mount
    // inside one of them leads into the other.
    std::optional<TargetProblem> CheckOverlap(const std::string& targetRoot,
                                              const CSortedStringArray& includes) const;

    // The include directory that `dir` lies strictly inside, with the path
    // under which the scan of that include directory meets `dir`. Nothing
    // when `dir` lies in none (or is one of them).
    std::optional<ScanExclusion> InsideInclude(const std::string& dir,
                                               const CSortedStringArray& includes) const;

private:
    // Whether the target and the include directory overlap in a way no
    // exclusion can settle; `mountsInTarget` are the target's mount points.
    bool Overlaps(const std::string& targetRoot, const std::string& include,
                  const std::vector<std::string>& mountsInTarget) const;
    // The path under which the scan of `include` meets the directory `dir`
    // strictly inside it, when it meets it there and only there.
    std::optional<std::string> ScanPathOf(const std::string& dir, const std::string& include) const;

    std::string home_;
    PathStyle style_;
};

}  // namespace vm
