#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_stack.h"
#include "platform/file_system.h"

namespace vm {

// How many directories one walk (or one batch of copies) may hold open: an
// eighth of the process's descriptor limit, between 16 and 128, so that a
// chain, a batch being written and one being committed fit together.
std::size_t OpenDirectoryBudget();

// A directory held open and shared with whoever still needs it (a copy
// waiting to be renamed into it) after the chain has moved on.
using SharedDirectory = std::shared_ptr<const CDirectoryHandle>;

// The open directories from a root down to a current directory below it.
// Moving to another directory reopens only the levels in which the two
// differ, so walking a tree in path order costs a few system calls per
// directory however deep it lies. Below the root no symbolic link is ever
// followed: each level is opened relative to the one above it. Only the
// deepest levels stay open; one above them is found again through "..",
// checked to be the same directory.
class CDirectoryChain {
public:
    // Opens the root. A symbolic link on the way to it, or as the root
    // itself, is followed: the root is the caller's choice. With a known
    // `expected` identity the root must be that directory (the one the
    // caller checked), else err::kDirectoryReplaced. Returns 0 or the
    // system error code.
    int Open(const std::string& root, const DirectoryId& expected = {});
    bool IsOpen() const { return root_ != nullptr; }

    // Makes the directory `relative` below the root the current one:
    // levels separated by '/', a trailing '/' allowed, empty for the root
    // itself. With `create` missing levels are created and a symbolic link
    // where a level belongs is replaced by a directory
    // (CDirectoryHandle::OpenOrCreateSub); without it a link is refused. A
    // "." or ".." level is refused (EINVAL). Returns 0 or the system error
    // code; after a failure there is no current directory.
    int Enter(std::string_view relative, bool create);
    // The same for a path that begins with the root as Open was given it
    // (EINVAL for any other path).
    int EnterPath(std::string_view path, bool create);

    // Whether the root's path still leads to the directory the chain holds
    // (the expected one, when Open was given it): 0, or ENOENT once it does
    // not (a file system unmounted meanwhile leaves the chain in a tree
    // that no path reaches). Enter checks it each time.
    int CheckRoot() const;

    // The current directory; none before the first Enter that succeeded.
    const SharedDirectory& Current() const { return current_; }

private:
    struct Level {
        std::string name;
        SharedDirectory handle;  // none while closed
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // Leaves the levels below the first `depth` ones.
    int Truncate(std::size_t depth);
    int Push(std::string_view name, bool create);
    // Reopens closed level `index` from the open one below it.
    int Reopen(std::size_t index);
    const SharedDirectory& HandleAt(std::size_t depth) const;

    SharedDirectory root_;
    std::string rootPath_;  // ends in '/'
    std::uint64_t rootDevice_ = 0;
    std::uint64_t rootInode_ = 0;
    std::vector<Level> levels_;
    std::size_t firstOpen_ = 0;  // levels above it are closed
    SharedDirectory current_;
};

}  // namespace vm
