// The parts of the file copy that are the same on every system.

#include "platform/file_copy.h"

#include <utility>

#include "platform/file_system.h"

namespace vm {

CPendingCopy::CPendingCopy(CPendingCopy&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      directory_(std::move(other.directory_)),
      temporaryName_(std::exchange(other.temporaryName_, {})),
      name_(std::move(other.name_)),
      device_(other.device_),
      size_(other.size_) {}

CPendingCopy& CPendingCopy::operator=(CPendingCopy&& other) noexcept {
    if (this != &other) {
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

int CopyFileWithProgress(const std::string& source, const std::string& target,
                         const CopyProgressCallback& progress, const CopyOptions& options) {
    CPendingCopy copy;
    if (const int error = WriteTemporaryCopy(source, target, progress, options, copy); error != 0)
        return error;
    if (const int error = copy.Flush(); error != 0)
        return error;
    return copy.Publish();
}

int RemoveStaleTemporaryCopies(const std::string& directory, const TemporaryNameFilter& keep) {
    CDirectoryHandle handle;
    if (const int error = handle.Open(directory); error != 0)
        return error;
    return RemoveStaleTemporaryCopies(handle, keep);
}

}  // namespace vm
