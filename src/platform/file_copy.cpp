// The parts of the file copy that are the same on every system.

#include "platform/file_copy.h"

#include <memory>
#include <utility>

#include "platform/copy_target.h"
#include "platform/error_codes.h"
#include "platform/file_system.h"
#include "platform/last_path_part.h"

namespace vm {

namespace {

// The directory that holds `path` and the path's last name.
int SplitTarget(const std::string& path, SharedDirectory& directory, std::string_view& name) {
    // The last name must be a suffix of `path`. For "a/b/c" the name is "c" and the directory
    // opened is "a/b/"; a bare "c" opens ".".
    name = LastPathPart(path);
    const bool bare = name.size() == path.size();
    auto handle = std::make_shared<CDirectoryHandle>();
    const int error =
        handle->Open(bare ? std::string(".") : path.substr(0, path.size() - name.size()));
    // The handle is stored even when opening it failed; the caller checks the returned error
    // before using it.
    directory = std::move(handle);
    return error;
}

}  // namespace

int CheckCopyTarget(const SharedDirectory& directory, std::string_view name) {
    if (directory == nullptr || !directory->IsOpen())
        return err::kBadHandle;
    // A single name is one that is not empty, not "." or "..", holds no separator (its last part
    // is the whole of it), and has no NUL byte.
    const bool singleName = !name.empty() && name != "." && name != ".." &&
                            LastPathPart(name).size() == name.size() &&
                            name.find('\0') == std::string_view::npos;
    return singleName ? 0 : err::kInvalidArgument;
}

int CheckLinkCopyTarget(const SharedDirectory& directory, std::string_view name,
                        std::string_view text) {
    if (const int error = CheckCopyTarget(directory, name); error != 0)
        return error;
    // Link text must be non-empty and free of NUL bytes, on top of the target checks.
    return text.empty() || text.find('\0') != std::string_view::npos ? err::kInvalidArgument : 0;
}

// The source keeps fd_ -1 and an empty temporary name, so its Discard deletes nothing.
CPendingCopy::CPendingCopy(CPendingCopy&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      directory_(std::move(other.directory_)),
      temporaryName_(std::exchange(other.temporaryName_, {})),
      name_(std::move(other.name_)),
      device_(other.device_),
      size_(other.size_) {}

CPendingCopy& CPendingCopy::operator=(CPendingCopy&& other) noexcept {
    if (this != &other) {
        // Any temporary file this object still holds is discarded before the other's state
        // replaces it.
        Discard();
        fd_ = std::exchange(other.fd_, -1);
        directory_ = std::move(other.directory_);
        temporaryName_ = std::exchange(other.temporaryName_, {});
        name_ = std::move(other.name_);
        device_ = other.device_;
        size_ = other.size_;
    }
    return *this;
}

CPendingCopy::~CPendingCopy() {
    Discard();
}

int CPendingCopy::Publish() {
    if (const int error = Close(); error != 0)
        return error;
    // An empty temporary name means there is nothing left to rename, for example after an earlier
    // Publish.
    if (directory_ == nullptr || temporaryName_.empty())
        return err::kBadHandle;
    // If the rename fails, temporaryName_ stays set, so the destructor's Discard still deletes the
    // temporary file.
    if (const int error = RenameOverTarget(); error != 0)
        return error;
    // Clearing the name marks the copy as published, so Discard no longer deletes what is now the
    // target.
    temporaryName_.clear();
    return 0;
}

int WriteTemporaryCopy(const std::string& source, const std::string& target,
                       const CopyProgressCallback& progress, const CopyOptions& options,
                       CPendingCopy& copy) {
    // Assigning a fresh object discards any pending copy `copy` held before.
    copy = CPendingCopy();
    SharedDirectory directory;
    std::string_view name;
    if (const int error = SplitTarget(target, directory, name); error != 0)
        return error;
    return WriteTemporaryCopyAt(source, directory, name, progress, options, copy);
}

int CopyFileWithProgress(const std::string& source, const std::string& target,
                         const CopyProgressCallback& progress, const CopyOptions& options) {
    CPendingCopy copy;
    if (const int error = WriteTemporaryCopy(source, target, progress, options, copy); error != 0)
        return error;
    // The data is flushed before the rename, so the target's name is only moved onto a copy
    // already on the disk. On any early return, `copy`'s destructor removes the temporary file.
    if (const int error = copy.Flush(); error != 0)
        return error;
    return copy.Publish();
}

int RemoveStaleTemporaryCopies(const std::string& directory, const TemporaryNameFilter& keep) {
    CDirectoryHandle handle;
    if (const int error = handle.Open(directory); error != 0)
        return error;
    // The handle overload does the listing and deleting; the local handle closes when it goes out
    // of scope.
    return RemoveStaleTemporaryCopies(handle, keep);
}

}  // namespace vm
