#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vm {

// A chain of directories, each the sub-directory of the one before it, held
// open for a walk through a tree of any depth. Every level below the first
// is opened by name relative to the level above it, never through a
// symbolic link.
//
// Only the first level and the deepest levels keep their descriptors, so a
// walk holds a bounded number of them however deep the tree is. A level
// whose descriptor was given up is reopened through ".." of the level below
// it when the walk climbs back to it (one call), and by name from the first
// level when ".." leads elsewhere (the tree was changed meanwhile). A walk
// that never goes deeper than the open levels makes no extra call.
class CDirectoryStack {
public:
    static constexpr std::size_t kDefaultOpenLevels = 64;

    explicit CDirectoryStack(std::size_t openLevels = kDefaultOpenLevels);

    // Starts the chain with a directory already open as its first level.
    void Reset(CDirectoryHandle first);
    void Clear();

    // Opens the sub-directory `name` of the deepest level as the new deepest
    // level. Returns 0 or the system error code; the chain is then unchanged.
    int Push(std::string_view name);
    // Leaves the deepest level. Returns 0, or the error code of reopening the
    // level above it, whose handle then stays closed.
    int Pop();

    std::size_t Depth() const { return depth_; }
    bool Empty() const { return depth_ == 0; }
    // The deepest level (the chain must not be empty). Open unless reopening
    // it failed.
    const CDirectoryHandle& Top() const { return levels_[depth_ - 1].handle; }

private:
    struct Level {
        CDirectoryHandle handle;
        std::string name;  // as opened from the level above
        // The directory's identity, taken when its handle is given up.
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // Gives up the handles of the shallowest open levels beyond the limit.
    void CloseSurplus();
    // Reopens the level `index` through ".." of the level below it.
    int ReopenFromBelow(std::size_t index);
    // Reopens the level `index` name by name from the first level.
    int ReopenByName(std::size_t index);

    std::vector<Level> levels_;  // [0, depth_) in use; the rest keep their room
    std::size_t depth_ = 0;
    std::size_t openLevels_;
    // Levels [firstOpen_, depth_) hold open handles, and so does level 0.
    std::size_t firstOpen_ = 1;
};

// Which directory a directory is: its device and inode (on Windows the
// volume serial number and the file index). Zero for none taken.
struct DirectoryId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool Known() const { return device != 0 || inode != 0; }
    bool operator==(const DirectoryId&) const = default;
};

// The identity (device and inode) of an open directory. Returns 0 or the
// system error code.
int DirectoryIdentity(const CDirectoryHandle& directory, std::uint64_t& device,
                      std::uint64_t& inode);
// The same for the file or directory a path leads to (a symbolic link at
// its end is followed), in one call for a path that fits one.
int PathDirectoryIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode);

inline int DirectoryIdentity(const CDirectoryHandle& directory, DirectoryId& id) {
    return DirectoryIdentity(directory, id.device, id.inode);
}
inline int PathDirectoryIdentity(const std::string& path, DirectoryId& id) {
    return PathDirectoryIdentity(path, id.device, id.inode);
}

}  // namespace vm
