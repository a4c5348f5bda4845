#include "platform/directory_chain.h"

#include <utility>

#include "platform/error_codes.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// Open levels at most: deeper trees close the upper ones, so that a walk
// never runs out of descriptors.
const std::size_t kMaxOpenLevels = OpenDirectoryBudget();

constexpr char kSeparator = PathStyle::Native().separator;

}  // namespace

int CDirectoryChain::Open(const std::string& root, const DirectoryId& expected) {
    levels_.clear();
    firstOpen_ = 0;
    current_.reset();
    root_.reset();
    auto handle = std::make_shared<CDirectoryHandle>();
    if (const int error = handle->Open(root); error != 0)
        return error;
    if (const int error = DirectoryIdentity(*handle, rootDevice_, rootInode_); error != 0)
        return error;
    if (expected.Known() && expected != DirectoryId{rootDevice_, rootInode_})
        return err::kDirectoryReplaced;
    root_ = std::move(handle);
    rootPath_ = root;
    if (rootPath_.empty() || rootPath_.back() != kSeparator)
        rootPath_ += kSeparator;
    return 0;
}

int CDirectoryChain::CheckRoot() const {
    if (root_ == nullptr)
        return err::kBadHandle;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (const int error = PathDirectoryIdentity(rootPath_, device, inode); error != 0)
        return error == err::kNameTooLong ? 0 : err::kFileNotFound;
    return device == rootDevice_ && inode == rootInode_ ? 0 : err::kFileNotFound;
}

int CDirectoryChain::EnterPath(std::string_view path, bool create) {
    if (path.size() + 1 == rootPath_.size() && rootPath_.starts_with(path))
        return Enter({}, create);
    if (!path.starts_with(rootPath_)) {
        current_.reset();
        return err::kInvalidArgument;
    }
    return Enter(path.substr(rootPath_.size()), create);
}

const SharedDirectory& CDirectoryChain::HandleAt(std::size_t depth) const {
    return depth == 0 ? root_ : levels_[depth - 1].handle;
}

int CDirectoryChain::Enter(std::string_view relative, bool create) {
    current_.reset();
    if (const int error = CheckRoot(); error != 0)
        return error;
    // The levels the current path shares with the new one stay.
    std::size_t depth = 0;
    std::size_t pos = 0;
    while (pos < relative.size()) {
        std::size_t end = relative.find(kSeparator, pos);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view name = relative.substr(pos, end - pos);
        pos = end + 1;
        if (name.empty() || name == "." || name == "..")
            return err::kInvalidArgument;
        if (depth < levels_.size() && levels_[depth].name == name) {
            ++depth;
            continue;
        }
        if (const int error = Truncate(depth); error != 0)
            return error;
        if (const int error = Push(name, create); error != 0)
            return error;
        ++depth;
    }
    if (const int error = Truncate(depth); error != 0)
        return error;
    current_ = HandleAt(depth);
    return 0;
}

int CDirectoryChain::Truncate(std::size_t depth) {
    if (depth >= levels_.size())
        return 0;
    // The deepest level kept must be open; closed ones are found again
    // upwards from the open ones below them.
    while (depth > 0 && depth - 1 < firstOpen_) {
        // Every level below the one the climb goes on from goes anyway, so
        // a long climb holds two directories open, not all it passed.
        levels_.resize(firstOpen_ + 1);
        if (const int error = Reopen(firstOpen_ - 1); error != 0) {
            // Back to the root, which is always open.
            levels_.clear();
            firstOpen_ = 0;
            return error;
        }
    }
    levels_.resize(depth);
    if (firstOpen_ > depth)
        firstOpen_ = depth;
    return 0;
}

int CDirectoryChain::Reopen(std::size_t index) {
    auto parent = std::make_shared<CDirectoryHandle>();
    if (const int error = levels_[index + 1].handle->OpenParent(*parent); error != 0)
        return error;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (const int error = DirectoryIdentity(*parent, device, inode); error != 0)
        return error;
    // A directory that was moved away meanwhile has another parent now.
    Level& level = levels_[index];
    if (device != level.device || inode != level.inode)
        return err::kFileNotFound;
    level.handle = std::move(parent);
    firstOpen_ = index;
    return 0;
}

int CDirectoryChain::Push(std::string_view name, bool create) {
    const SharedDirectory& parent = HandleAt(levels_.size());
    auto sub = std::make_shared<CDirectoryHandle>();
    const int error = create ? parent->OpenOrCreateSub(name, *sub) : parent->OpenSub(name, *sub);
    if (error != 0)
        return error;
    Level level;
    level.name.assign(name);
    if (const int idError = DirectoryIdentity(*sub, level.device, level.inode); idError != 0)
        return idError;
    level.handle = std::move(sub);
    levels_.push_back(std::move(level));
    while (levels_.size() - firstOpen_ > kMaxOpenLevels)
        levels_[firstOpen_++].handle.reset();
    return 0;
}

}  // namespace vm
