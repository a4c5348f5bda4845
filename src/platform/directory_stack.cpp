/*
 * Holds a chain of directory handles from a first level down to the deepest one. Push opens a
 * sub-directory of the top level. CloseSurplus then closes the shallowest open levels beyond the
 * limit and records their device and inode. Pop closes the top level. When the new top had been
 * closed, ReopenFromBelow tries ".." of the level just left and accepts it only if the identity
 * matches; otherwise ReopenByName walks the names down from level 0. Entries in levels_ are kept
 * when the depth shrinks, so their storage is reused.
 */
#include "platform/directory_stack.h"

#include <utility>

#include "platform/error_codes.h"

namespace vm {

CDirectoryStack::CDirectoryStack(std::size_t openLevels)
    : openLevels_(openLevels == 0 ? 1 : openLevels) {}

void CDirectoryStack::Reset(CDirectoryHandle first) {
    Clear();
    if (levels_.empty())
        levels_.emplace_back();
    levels_[0].handle = std::move(first);
    levels_[0].name.clear();
    depth_ = 1;
    // firstOpen_ 1 with depth 1 means no level below the first is open yet.
    firstOpen_ = 1;
}

void CDirectoryStack::Clear() {
    for (std::size_t i = 0; i < depth_; ++i)
        levels_[i].handle.Close();
    depth_ = 0;
    firstOpen_ = 1;
}

int CDirectoryStack::Push(std::string_view name) {
    if (depth_ == 0)
        return err::kBadHandle;
    if (depth_ == levels_.size())
        levels_.emplace_back();
    Level& level = levels_[depth_];
    if (const int error = levels_[depth_ - 1].handle.OpenSub(name, level.handle); error != 0)
        return error;
    level.name.assign(name);
    ++depth_;
    CloseSurplus();
    return 0;
}

int CDirectoryStack::Pop() {
    if (depth_ == 0)
        return 0;
    --depth_;
    int error = 0;
    const std::size_t top = depth_ - 1;
    // Level 0 is always open, hence top > 0. Example with a limit of 2: at depth 5, firstOpen_ is
    // 3. One Pop leaves top 3, which is open. A second Pop leaves top 2, below 3, so level 2 is
    // reopened from level 3, and firstOpen_ becomes 2.
    if (depth_ > 0 && top > 0 && top < firstOpen_) {
        error = ReopenFromBelow(top);
        // After a failure the open range [depth_, depth_) is empty, and the top stays closed.
        firstOpen_ = error == 0 ? top : depth_;
    } else if (firstOpen_ > depth_) {
        firstOpen_ = depth_;
    }
    // Closed only after the reopen, which needs this level's handle to reach "..".
    levels_[depth_].handle.Close();
    return error;
}

void CDirectoryStack::CloseSurplus() {
    while (depth_ - firstOpen_ > openLevels_) {
        Level& level = levels_[firstOpen_];
        // Without its identity the level is later reopened by name.
        if (DirectoryIdentity(level.handle, level.device, level.inode) != 0)
            level.device = level.inode = 0;
        level.handle.Close();
        ++firstOpen_;
    }
}

int CDirectoryStack::ReopenFromBelow(std::size_t index) {
    Level& level = levels_[index];
    const CDirectoryHandle& below = levels_[index + 1].handle;
    // Both identity fields zero means no identity was recorded, so only the walk by name can
    // reopen the level.
    if (below.IsOpen() && (level.device != 0 || level.inode != 0)) {
        CDirectoryHandle parent;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        if (below.OpenSub("..", parent) == 0 && DirectoryIdentity(parent, device, inode) == 0 &&
            device == level.device && inode == level.inode) {
            level.handle = std::move(parent);
            return 0;
        }
    }
    return ReopenByName(index);
}

int CDirectoryStack::ReopenByName(std::size_t index) {
    CDirectoryHandle current;
    const CDirectoryHandle* from = &levels_[0].handle;
    for (std::size_t i = 1; i <= index; ++i) {
        CDirectoryHandle next;
        // On failure the level keeps its closed handle.
        if (const int error = from->OpenSub(levels_[i].name, next); error != 0)
            return error;
        current = std::move(next);
        from = &current;
    }
    levels_[index].handle = std::move(current);
    return 0;
}

}  // namespace vm
